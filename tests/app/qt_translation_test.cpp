/*
 * Compares texts that Qt itself supplies to message boxes and file dialogs with expected English
 * and Russian strings. Each table row pairs those strings with a callable that fetches the text
 * anew, from a newly built dialog or a direct translation lookup. The test body runs that callable
 * before, during and after the life of a local translator, so a row passes only if the text
 * follows the installed translator both ways.
 */
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/qt_translation.h"

namespace {

QString buttonText(QMessageBox::StandardButton which) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Yes |
                        QMessageBox::No);
    // button() returns null for a button the box lacks, so a button used in a new row must also be
    // in the set above.
    return box.button(which)->text();
}

QString fileDialogLabel(const char* name) {
    QFileDialog dialog;
    // The labels searched for below are child widgets of Qt's own dialog; a native one would not
    // provide them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    // A label that is not found yields an empty string, which fails the comparison instead of
    // crashing.
    return label ? label->text() : QString();
}

struct TranslatedText {
    const char* what;
    // A callable, not a string: the parameters are built before the test runs, while the text must
    // be read under each translator state.
    std::function<QString()> text;
    QString english;
    QString russian;
};

void PrintTo(const TranslatedText& c, std::ostream* out) {
    *out << c.what;
}

class QtTranslation : public ::testing::TestWithParam<TranslatedText> {};

// Qt's own texts in the program's dialogs: English without the translation, Russian with it, and
// English again once the translator is gone.
TEST_P(QtTranslation, QtsOwnTextsAreRussianWhileTheTranslationIsInstalled) {
    const TranslatedText& c = GetParam();
    EXPECT_EQ(c.text(), c.english);
    {
        // Its destructor removes it from the application, so the closing brace restores English.
        QTranslator translator;
        ASSERT_TRUE(scope::installQtTranslation(translator))
            << "Qt's Russian translation is missing: scripts/install-deps.sh installs qt6-translations-l10n";
        EXPECT_EQ(c.text(), c.russian);
    }
    EXPECT_EQ(c.text(), c.english);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QtTranslation,
    ::testing::Values(TranslatedText{"Cancel", [] { return buttonText(QMessageBox::Cancel); },
                                     QStringLiteral("Cancel"), QStringLiteral("Отмена")},
                      TranslatedText{"Save", [] { return buttonText(QMessageBox::Save); },
                                     QStringLiteral("Save"), QStringLiteral("Сохранить")},
                      TranslatedText{"Yes", [] { return buttonText(QMessageBox::Yes); },
                                     QStringLiteral("&Yes"), QStringLiteral("&Да")},
                      TranslatedText{"No", [] { return buttonText(QMessageBox::No); }, QStringLiteral("&No"),
                                     QStringLiteral("&Нет")},
                      TranslatedText{"file name", [] { return fileDialogLabel("fileNameLabel"); },
                                     QStringLiteral("File &name:"), QStringLiteral("&Имя файла:")},
                      TranslatedText{"look in", [] { return fileDialogLabel("lookInLabel"); },
                                     QStringLiteral("Look in:"), QStringLiteral("Перейти к:")},
                      TranslatedText{"replace question",
                                     [] {
                                         // No arg() call follows, so %1 stays in the result and in
                                         // both expected strings.
                                         return QCoreApplication::translate(
                                             "QFileDialog", "%1 already exists.\nDo you want to replace it?");
                                     },
                                     QStringLiteral("%1 already exists.\nDo you want to replace it?"),
                                     QStringLiteral("%1 уже существует.\nЗаменить его?")}),
    [](const ::testing::TestParamInfo<TranslatedText>& info) {
        QString name = QString::fromLatin1(info.param.what);
        // GoogleTest does not allow spaces in test names: "look in" becomes "look_in".
        name.replace(u' ', u'_');
        return name.toStdString();
    });

} // namespace
