#include "help/help_guide_text.h"

#include <QFile>
#include <QStringDecoder>

// The resource lives in a static library, whose registration code the linker
// would drop because nothing refers to it; this reference keeps it. The macro
// must be used outside any namespace.
static void registerHelpResource() {
    Q_INIT_RESOURCE(help);
}

namespace scope {

QByteArray helpResourceBytes() {
    static const bool registered = (registerHelpResource(), true);
    Q_UNUSED(registered);

    QFile resource(QString::fromLatin1(kHelpResourcePath));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString decodeHelpResource(const QByteArray& bytes) {
    // The text box of the guide takes the text up to its terminating NUL, so
    // anything after the first NUL is not part of the guide.
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);

    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        return {};
    QString decoded = decoder.decode(text);

    // A lone CR would show as an odd glyph or nothing at all; treat it as a
    // line break like the CRLF pairs around it.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return decoded;
}

QString helpGuideText(const QString& soundLibraryName, Language language) {
    QString text;
    if (language == Language::English) {
        helpResourceBytes(); // registers the resource
        QFile english(QString::fromLatin1(kEnglishHelpResourcePath));
        if (english.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(english.readAll());
    } else {
        text = decodeHelpResource(helpResourceBytes());
    }
    // The guide's first line names the library as written in the resource; only that line
    // changes, so that the rest of the guide stays exactly as written.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const qsizetype named = text.indexOf(QLatin1String(kDefaultSoundLibraryName));
    if (named >= 0 && (lineEnd < 0 || named < lineEnd))
        text.replace(named, qsizetype(sizeof kDefaultSoundLibraryName) - 1, soundLibraryName);
    return text;
}

} // namespace scope
