#include <QApplication>

#include <gtest/gtest.h>

// The screen's tests need a QApplication for their widgets. They run without a display: the
// offscreen platform is chosen unless the environment names another one.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
