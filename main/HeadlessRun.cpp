#include "main/HeadlessRun.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Constants.h"
#include "main/AppRunner.h"
#include "main/Driver.h"
#include "main/Fault.h"
#include "main/HeadlessScriptHost.h"
#include "main/Options.h"
#include "platform/common/DataDir.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/ByteSource.h"

namespace lectern {

namespace {

platform::HeadlessConfig configFor(const Options& o, const rt::Library& library) {
    platform::HeadlessConfig config;
    if (!o.platform.empty()) config.platformKind = o.platform;
    config.seed = o.seed;
    config.dataDir = o.dataDir.empty() ? platform::defaultDataDir() : o.dataDir;
    config.settingsAndroidId = app::Constants().ANDROID_ID;
    config.bundle = library.bundlePtr();
    std::string ignored;  // every key and value was checked by parseOptions
    for (const auto& [key, value] : o.sets) config.apply(key, value, ignored);
    return config;
}

}  // namespace

int runHeadless(const Options& options) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.script != "-") {
        // A folder opens like a file here and then reads as empty: a run that did nothing.
        std::error_code ec;
        if (!std::filesystem::is_directory(options.script, ec)) file.open(options.script);
        if (!file.is_open()) {
            std::cerr << "lectern: option --script: cannot read '" << options.script << "'\n";
            return 2;
        }
        in = &file;
    }
    // The headless host finds its bundle beside the program, as a desktop install has it.
    const std::string assets =
        options.assets.empty() ? rt::bundleNextTo(executableDir(nullptr)) : options.assets;
    const std::string dataDir =
        options.dataDir.empty() ? platform::defaultDataDir() : options.dataDir;
    std::unique_ptr<AppRunner> runner;
    try {
        runner = std::make_unique<AppRunner>(assets, platform::cacheDir(dataDir));
    } catch (const std::exception& e) {
        std::cerr << faultLine("bundle " + assets + ": ", e) << '\n';
        return 1;
    }
    int code = 1;
    {
        platform::HeadlessHost host(configFor(options, runner->library()),
                                    platform::HeadlessAudio::durationsOf(runner->library()),
                                    runner->library().sounds());
        host.attach(runner->stage());
        try {
            runner->start(host.services());
            host.runPosted();
        } catch (const std::exception& e) {
            std::cerr << faultLine("the app failed to start: ", e) << '\n';
            runner.reset();
            return 1;
        }
        HeadlessScriptHost scriptHost(host, runner->library().background());
        std::ios::sync_with_stdio(false);
        code = runScript(scriptHost, *in, std::cout);
        // The tree dies before the services it may still call on its way out.
        runner.reset();
    }
    return code;
}

}  // namespace lectern
