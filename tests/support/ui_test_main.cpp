// Entry point of the UI test programs: one QApplication for the whole run, made after the
// command line is parsed so that listing the tests needs no display. A program run by hand
// without QT_QPA_PLATFORM draws offscreen, as under ctest, rather than on the desktop.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>

namespace
{
class CQtEnvironment : public ::testing::Environment
{
public:
    CQtEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
    void SetUp() override { m_pApp = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_pApp.reset(); }

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_pApp;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static int s_argc = argc;
    ::testing::AddGlobalTestEnvironment(new CQtEnvironment(s_argc, argv));
    return RUN_ALL_TESTS();
}
