// Entry point of the test programs of the shared layer and the command line: one
// QCoreApplication for the whole run, as the program's batch commands need none but Qt's
// processes and temporary folders are at home in one.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
