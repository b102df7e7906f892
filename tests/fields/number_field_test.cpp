#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include "fields/number_field.h"
#include "support/number_fields.h"

namespace scope {
namespace {

// A refused figure marks the field with its reason and tells it once; the next figure taken clears
// the mark.
TEST(NumberFieldTest, ARefusalMarksTheFieldUntilAFigureIsTaken) {
    NumberField field;
    field.setLocale(QLocale(QLocale::Russian));
    field.setRange(-10.0, 10.0);
    field.setDecimals(1);
    field.setValue(2.0);
    int refusals = 0;
    QObject::connect(&field, &NumberField::refused, [&refusals](const QString&) { ++refusals; });

    test::typeInto(field, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(field.value(), 2.0);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(field.refusal().contains(QStringLiteral("10,0"))) << field.refusal().toStdString();
    EXPECT_EQ(field.toolTip(), field.refusal());

    test::typeInto(field, QStringLiteral("-3.5"));
    EXPECT_DOUBLE_EQ(field.value(), -3.5);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(field.refusal().isEmpty());
    EXPECT_TRUE(field.toolTip().isEmpty());
}

// The figures of the table in a field of a single decimal, in English: a second decimal is refused
// rather than rounded away.
TEST(NumberFieldTest, MoreDecimalsThanShownAreRefused) {
    NumberField field;
    field.setLocale(QLocale(QLocale::English));
    field.setRange(0.0, 100.0);
    field.setDecimals(1);
    field.setValue(50.0);
    QLabel status;
    QObject::connect(&field, &NumberField::refused, &status, &QLabel::setText);
    for (const test::TypedNumber& typed :
         {test::TypedNumber{false, "1,25", 0, true}, test::TypedNumber{false, "1.2", 1.2, false},
          test::TypedNumber{false, "1,", 1.0, false}, test::TypedNumber{false, "-", 0, true}})
        test::checkTyped(field, status, typed);
}

} // namespace
} // namespace scope
