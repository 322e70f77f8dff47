/*
 * Runs the GoogleTest suite inside a Qt application object, with widgets support chosen at compile
 * time.
 */
#include <gtest/gtest.h>

#ifdef TOLM_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <csignal>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A write to a closed pipe now returns an error instead of ending the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef TOLM_TEST_WIDGETS
    // Has to precede the QApplication, which loads its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
#else
    QCoreApplication application(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
