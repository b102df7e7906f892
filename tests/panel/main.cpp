#include <QApplication>

#include <gtest/gtest.h>

// The widget tests need one application object for the whole run. Without a display they run
// on the offscreen platform; the test registration also lists the tests this way.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
