#include <QCoreApplication>

#include <gtest/gtest.h>

// The capture component drains its ring from a Qt timer, so the tests run inside an application
// object on the main thread.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
