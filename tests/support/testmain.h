// The tests of a folder are one program: each test file registers its test
// class under the name CTest runs it by (<folder>_<file>, e.g.
// "core_tst_basetext"), and the program runs the test its first argument
// names, with the remaining arguments for Qt Test:
//   tests_core core_tst_basetext [-o out.txt,txt] [test functions]
// Without a name it lists its tests. The program's test files are compiled
// several to a unit, so each keeps its names in a namespace named after the
// file. A test file whose test needs a main of its own (one that starts
// itself as another process) stays a program of its own.
#pragma once

#include <QtTest>

namespace TestMain {

using Runner = int (*)(int argc, char** argv);

// Registers the test of this source file (its path as __FILE__ gives it).
bool add(const char* sourceFile, Runner runner);

// Whether the application's font is of the family JORV_TEST_FONT names
// (the fonts a test runs with, tests/CMakeLists.txt), where it names one
// and the application has fonts; otherwise tells which family it got.
bool fontAsAsked();

// Runs the test's functions as QTest::qExec does. A long test that CTest
// runs in parts side by side (tests/CMakeLists.txt) is told its part by
// JORV_TEST_PART=<k>/<n>: without test functions named on the command line
// it then runs every n-th of its functions from the k-th on, in their order.
int exec(QObject* test, int argc, char** argv);

// What QTEST_MAIN (QApplication) and QTEST_GUILESS_MAIN (QCoreApplication)
// do in a main of their own.
template <class Application, class TestObject>
int runWith(int argc, char** argv)
{
    QTest::Internal::callInitMain<TestObject>();
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!fontAsAsked())
        return 1;
    TestObject test;
    return exec(&test, argc, argv);
}

// QTEST_APPLESS_MAIN's.
template <class TestObject>
int runWithoutApplication(int argc, char** argv)
{
    TestObject test;
    return exec(&test, argc, argv);
}

} // namespace TestMain

#define JORV_TEST_REGISTER(TestObject, ...) \
    static const bool jorvTestRegistered_##TestObject = TestMain::add(__FILE__, &__VA_ARGS__);
#define JORV_TEST_MAIN(TestObject) JORV_TEST_REGISTER(TestObject, TestMain::runWith<QApplication, TestObject>)
#define JORV_TEST_GUILESS_MAIN(TestObject) \
    JORV_TEST_REGISTER(TestObject, TestMain::runWith<QCoreApplication, TestObject>)
#define JORV_TEST_APPLESS_MAIN(TestObject) JORV_TEST_REGISTER(TestObject, TestMain::runWithoutApplication<TestObject>)
