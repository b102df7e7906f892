#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

// Every test program runs inside one application object on the main thread, as the program
// does: widgets need it, and the capture component drains its ring from the event loop. Without
// a display the tests run on the offscreen platform; test discovery during the build runs this
// program the same way.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
