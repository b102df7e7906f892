/*
 * Measures the built panel's geometry, fonts and painted pixels, so that a change of font, style
 * or position that cuts off a caption or makes controls collide is noticed. The fixture supplies
 * the panel and looks controls up by object name. Text sizes come from each control's own font
 * metrics, and the room for them from its size or from the style. Exact counts of controls guard
 * the loops, which would otherwise pass over an empty list.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace scope {
namespace {

using PanelLayoutTest = PanelTest;

// Measures the caption as one unwrapped line, in the button's own font rather than the panel's.
int captionWidth(const QAbstractButton& button) {
    return QFontMetrics(button.font()).horizontalAdvance(button.text());
}

// The width the style leaves for a check box's or radio button's caption beside its mark.
int textRoom(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    // Copies the button's rectangle and state into the option; the style works out the contents
    // rectangle from these, so without them the width would mean nothing.
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(contents, &option, &button).width();
}

// Room a push button needs around its caption: its bevel on each side.
constexpr int buttonFrame = 2;

TEST_F(PanelLayoutTest, ButtonCaptionsFitTheirButtons) {
    const auto buttons = panel->findChildren<QPushButton*>();
    // A push button added to or removed from the panel has to be matched here, since the search
    // also goes through nested children.
    ASSERT_EQ(buttons.size(), 10);
    for (const QPushButton* button : buttons) {
        const QFontMetrics metrics(button->font());
        // The frame counts once for each side: a caption 40 pixels wide needs a button of at least
        // 44.
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * buttonFrame, button->width())
            << button->objectName().toStdString();
        EXPECT_LE(metrics.height(), button->height()) << button->objectName().toStdString();
    }
}

TEST_F(PanelLayoutTest, CheckAndRadioCaptionsFitBesideTheirMarks) {
    const auto checks = panel->findChildren<QCheckBox*>();
    const auto radios = panel->findChildren<QRadioButton*>();
    ASSERT_EQ(checks.size(), 2);
    ASSERT_EQ(radios.size(), 5);
    for (const QCheckBox* check : checks)
        EXPECT_LE(captionWidth(*check), textRoom(*check, QStyle::SE_CheckBoxContents))
            << check->objectName().toStdString();
    for (const QRadioButton* radio : radios) {
        // A radio button without a caption has no text to measure, but its mark must still fit, so
        // the indicator checks below stay outside this condition.
        if (!radio->text().isEmpty()) {
            EXPECT_LE(captionWidth(*radio), textRoom(*radio, QStyle::SE_RadioButtonContents))
                << radio->objectName().toStdString();
        }
        EXPECT_LE(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio),
                  radio->width());
        EXPECT_LE(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio),
                  radio->height());
    }
}

TEST_F(PanelLayoutTest, LabelsBreakIntoTheirLines) {
    const std::pair<const char*, int> labels[] = {
        {"rateCaptionLabel", 2},    {"lengthCaptionLabel", 2}, {"syncCaptionLabel", 2},
        {"displayCaptionLabel", 1}, {"reviewCaptionLabel", 1}, {"recordCaptionLabel", 1},
        {"gainCaptionLabel", 1},    {"gainLabel", 1},          {"processedRateLabel", 1},
    };
    for (const auto& [name, lines] : labels) {
        const QLabel* label = child<QLabel>(name);
        const QFontMetrics metrics(label->font());
        // Lays the text out in the label's width with 1000 pixels of height to spare, so the
        // resulting height tells the number of lines.
        const QRect text = metrics.boundingRect(QRect(0, 0, label->width(), 1000),
                                                Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        EXPECT_EQ(text.height(), lines * metrics.lineSpacing()) << name;
        // Wrapping breaks only between words, so a single word wider than the label shows up here
        // and not in the line count.
        EXPECT_LE(text.width(), label->width()) << name;
        // One pixel of overhang is tolerated: two lines of 13 pixels may stand in a label 25 high.
        EXPECT_LE(lines * metrics.height(), label->height() + 1) << name;
    }
    // The marks of the sync caption's second line stand over the three sync buttons.
    const QLabel* sync = child<QLabel>("syncCaptionLabel");
    // The measurement above asks for word wrap itself, so it would pass even if the label had
    // wrapping switched off.
    EXPECT_TRUE(sync->wordWrap());
}

TEST_F(PanelLayoutTest, LargerBoldFontsForExitAndHelp) {
    const QFont base = panel->font();
    const QFont exitFont = child<QPushButton>("exitButton")->font();
    const QFont helpFont = child<QPushButton>("helpButton")->font();
    EXPECT_FALSE(base.bold());
    EXPECT_TRUE(exitFont.bold());
    EXPECT_TRUE(helpFont.bold());
    // Together the two comparisons demand a strict order of heights: exit above help, help above
    // the panel's base font.
    EXPECT_GT(QFontMetrics(exitFont).height(), QFontMetrics(helpFont).height());
    EXPECT_GT(QFontMetrics(helpFont).height(), QFontMetrics(base).height());
}

TEST_F(PanelLayoutTest, NoTwoControlsOverlap) {
    QList<QWidget*> controls;
    // Takes direct children only: their geometries share the panel's coordinates and can be
    // compared. Children that aren't widgets are skipped.
    for (QObject* object : panel->children())
        if (auto* widget = qobject_cast<QWidget*>(object))
            controls.append(widget);
    ASSERT_EQ(controls.size(), 29);
    // Starting j after i compares each pair once and no control with itself, 406 pairs for 29
    // controls. Controls that merely touch at an edge don't intersect.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
}

TEST_F(PanelLayoutTest, IndicatorsAreLightGreenBeyondTheirText) {
    const QColor lightGreen(192, 220, 192);
    for (const char* name : {"processedRateLabel", "gainLabel"}) {
        QLabel* label = child<QLabel>(name);
        const QImage image = label->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // Samples one pixel in from two opposite corners, where the background should show rather
        // than the text.
        for (const QPoint corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)})
            EXPECT_EQ(image.pixelColor(corner), lightGreen) << name;
    }
    // The caption labels take the panel's colour.
    const QImage panelImage = panel->grab().toImage();
    // The point is fixed in panel pixels, so moving controls can put something else under it and
    // calls for a new point.
    EXPECT_EQ(panelImage.pixelColor(546, 99), panel->palette().color(QPalette::Button));
    EXPECT_NE(panelImage.pixelColor(546, 99), lightGreen);
}

} // namespace
} // namespace scope
