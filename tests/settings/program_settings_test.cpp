#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/program_settings.h"

namespace scope {
namespace {

// Each test reads and writes settings in a folder of its own.
class ProgramSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

// A value of the file is taken only where it is of its kind and in its range; anything else reads
// as the default, and the keys beside it are read as they are.
TEST_F(ProgramSettingsTest, EveryValueIsCheckedAsATypedOne) {
    struct Case {
        QVariant stored;
        double expected; // the real read with the default 5 and the range 1 to 10
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{QStringLiteral("7.5"), 7.5}, Case{QStringLiteral("nan"), 5.0},
                          Case{QStringLiteral("inf"), 5.0}, Case{QStringLiteral("-inf"), 5.0}, Case{nan, 5.0},
                          Case{inf, 5.0}, Case{QStringLiteral("-3"), 5.0}, Case{QStringLiteral("0"), 5.0},
                          Case{QStringLiteral("4.9e-324"), 5.0}, Case{QStringLiteral("abc"), 5.0},
                          Case{QStringLiteral("1e300"), 5.0}, Case{QStringList{"1", "2"}, 5.0}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        {
            QSettings raw;
            raw.setValue(QStringLiteral("group/value"), c.stored);
            raw.setValue(QStringLiteral("group/kept"), 3);
        }
        const ProgramSettings settings(QStringLiteral("group"));
        EXPECT_DOUBLE_EQ(settings.real(QStringLiteral("value"), 5.0, 1.0, 10.0), c.expected);
        EXPECT_EQ(settings.optionalReal(QStringLiteral("value"), 1.0, 10.0).has_value(), c.expected != 5.0);
        EXPECT_EQ(settings.integer(QStringLiteral("kept"), 0, 1, 10), 3);
    }
}

TEST_F(ProgramSettingsTest, FlagsTextsAndListsTakeOnlyTheirKind) {
    {
        QSettings raw;
        raw.setValue(QStringLiteral("on"), true);
        raw.setValue(QStringLiteral("bad"), QStringLiteral("yes please"));
        raw.setValue(QStringLiteral("long"), QString(5000, u'x'));
        raw.setValue(QStringLiteral("places"), QVariantList{0.1, 0.2, 2.0, 0.4});
        raw.setValue(QStringLiteral("integer"), QStringLiteral("2.5"));
    }
    const ProgramSettings settings;
    EXPECT_TRUE(settings.flag(QStringLiteral("on"), false));
    EXPECT_TRUE(settings.flag(QStringLiteral("bad"), true));
    EXPECT_FALSE(settings.flag(QStringLiteral("bad"), false));
    EXPECT_EQ(settings.text(QStringLiteral("long"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_FALSE(settings.reals(QStringLiteral("places"), 4, 0.0, 1.0).has_value());
    EXPECT_EQ(settings.integer(QStringLiteral("integer"), 7, 0, 10), 7);
}

} // namespace
} // namespace scope
