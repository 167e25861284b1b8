#include "testmain.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestMain::Runner>& tests()
{
    static std::map<std::string, TestMain::Runner> registered;
    return registered;
}

// "<folder>_<file>" of a source path: the last folder's name and the file's
// name without its extension.
std::string testName(const std::string& path)
{
    // npos + 1 is 0: the name of a file without a folder starts at the beginning.
    const std::size_t file = path.find_last_of('/') + 1;
    const std::size_t folder = file > 1 ? path.find_last_of('/', file - 2) + 1 : 0;
    const std::string folderName = file > 0 ? path.substr(folder, file - 1 - folder) : std::string();
    return folderName + '_' + path.substr(file, path.find('.', file) - file);
}

} // namespace

bool TestMain::add(const char* sourceFile, Runner runner)
{
    return tests().emplace(testName(sourceFile), runner).second;
}

bool TestMain::fontAsAsked()
{
    const QString asked = QString::fromLocal8Bit(qgetenv("JORV_TEST_FONT"));
    if (asked.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    const QString family = QFontInfo(QGuiApplication::font()).family();
    if (family == asked)
        return true;
    std::fprintf(stderr, "The test's fonts are %s, not %s as asked: are its fonts installed (scripts/setup.sh)?\n",
                 qPrintable(family), qPrintable(asked));
    return false;
}

int TestMain::exec(QObject* test, int argc, char** argv)
{
    const QByteArray part = qgetenv("JORV_TEST_PART");
    if (part.isEmpty() || argc > 1)
        return QTest::qExec(test, argc, argv);
    const QList<QByteArray> numbers = part.split('/');
    bool partRead = false;
    bool partsRead = false;
    const int k = numbers.value(0).toInt(&partRead);
    const int n = numbers.value(1).toInt(&partsRead);
    if (numbers.size() != 2 || !partRead || !partsRead || n < 1 || k < 1 || k > n) {
        std::fprintf(stderr, "JORV_TEST_PART=%s: not <part>/<parts>\n", part.constData());
        return 2;
    }
    // The test functions as Qt Test takes them: private slots without
    // arguments or result, other than the data functions and those run
    // around the test functions.
    std::vector<QByteArray> names;
    const QMetaObject* meta = test->metaObject();
    int index = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || method.returnType() != QMetaType::Void)
            continue;
        const QByteArray name = method.name();
        if (name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" || name == "init"
            || name == "cleanup")
            continue;
        if (index++ % n == k - 1)
            names.push_back(name);
    }
    if (names.empty()) {
        std::fprintf(stderr, "JORV_TEST_PART=%s: no test function in this part\n", part.constData());
        return 2;
    }
    std::vector<char*> arguments{ argv[0] };
    for (QByteArray& name : names)
        arguments.push_back(name.data());
    arguments.push_back(nullptr);
    return QTest::qExec(test, int(arguments.size()) - 1, arguments.data());
}

int main(int argc, char** argv)
{
    const auto test = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (test == tests().end()) {
        if (argc > 1)
            std::fprintf(stderr, "Unknown test: %s\n", argv[1]);
        std::fprintf(stderr, "Usage: %s <test> [Qt Test arguments]\nTests:\n", argv[0]);
        for (const auto& known : tests())
            std::fprintf(stderr, "  %s\n", known.first.c_str());
        return 2;
    }
    // The test runs under the name of its own: the application's name, and
    // with it the settings and standard paths a test uses, are the test's,
    // not the folder program's.
    const char* slash = std::strrchr(argv[0], '/');
    std::string program = slash ? std::string(argv[0], std::size_t(slash + 1 - argv[0])) : std::string();
    program += test->first;
    std::vector<char*> arguments{ &program[0] };
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(int(arguments.size()) - 1, arguments.data());
}
