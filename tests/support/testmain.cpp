#include "testmain.h"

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

// "<folder>_<file>" of a source path: the last folder and the file name
// without its extension.
std::string testName(const char* sourceFile)
{
    const std::string path(sourceFile);
    const std::string::size_type slash = path.find_last_of('/');
    const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string folder;
    if (slash != std::string::npos && slash > 0) {
        const std::string::size_type before = path.find_last_of('/', slash - 1);
        folder = path.substr(before == std::string::npos ? 0 : before + 1,
                             slash - (before == std::string::npos ? 0 : before + 1));
    }
    return folder + '_' + file.substr(0, file.rfind('.'));
}

} // namespace

bool TestMain::add(const char* sourceFile, Runner runner)
{
    return tests().emplace(testName(sourceFile), runner).second;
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
