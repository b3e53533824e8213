#include "main/Options.h"

#include <charconv>
#include <filesystem>
#include <string_view>

#include "platform/ServiceSettings.h"

#if LECTERN_AUTOMATION
#include "main/Driver.h"
#endif

namespace lectern {

namespace {

constexpr bool kAutomation = LECTERN_AUTOMATION;

#if LECTERN_AUTOMATION
constexpr size_t kHelpWidth = 96;

// The script's commands, as many to a line as fit, so that no usage is broken in two.
std::string commandList() {
    std::string text = "commands of a script, one a line:\n";
    std::string line = " ";
    for (const std::string& usage : commandUsages()) {
        if (line.size() + usage.size() + 2 > kHelpWidth) {
            text += line + "\n";
            line = " ";
        }
        line += " " + usage + ",";
    }
    line.back() = '\n';
    return text + line;
}
#endif

// The keys the window host takes, as "KEY=VALUES".
std::string windowSettings() {
    std::string text;
    for (const platform::Setting& setting : platform::settingTable()) {
        if (!setting.window) continue;
        if (!text.empty()) text += ", ";
        text += std::string(setting.key) + "=" + std::string(setting.values);
    }
    return text;
}

std::string settingList() {
    std::string text;
    for (const platform::Setting& setting : platform::settingTable()) {
        text += "                         " + std::string(setting.key) + " = " +
                std::string(setting.values) + (setting.window ? " (the window host too)" : "") +
                "\n                             " + std::string(setting.meaning) + "\n";
    }
    return text;
}

}  // namespace

std::string usageText() {
    std::string text = "usage: lectern [options]\n";
    if (kAutomation)
        text +=
            "  --headless           run on the deterministic host (needs --script)\n"
            "  --script FILE|-      obey automation commands from FILE or standard input\n";
    text +=
        "  --assets DIR|FILE    the asset bundle, its folder or its archive (default: next to\n"
        "                       the program)\n"
        "  --data-dir DIR       where the persistent store lives (default: the preference "
        "folder)\n"
        "  --platform NAME      the platform kind to report (default: the host's own)\n"
        "  --seed N             seed of the random source\n";
    if (kAutomation)
        text += "  --set KEY=VALUE      service behaviour, the first value the default:\n" +
                settingList();
    else
        for (const platform::Setting& setting : platform::settingTable())
            if (setting.window)
                text += "  --set " + std::string(setting.key) + "=" + std::string(setting.values) +
                        "  " + std::string(setting.meaning) + "\n";
    text += "  --help               this text\n";
#if LECTERN_AUTOMATION
    text += commandList();
#else
    text += "(built without the headless host and the automation driver)\n";
#endif
    return text;
}

std::string executableDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 && *argv0) self = std::filesystem::absolute(argv0, ec);
    if (ec || self.empty()) return {};
    return self.parent_path().string();
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    auto fail = [&](std::string message) -> std::optional<Options> {
        error = "lectern: " + std::move(message);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto flag = [&](bool& target) -> bool {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        // The next word is this option's value unless it is itself an option: "--script
        // --data-dir X" lacks the script, it does not name a script "--data-dir". A value that
        // starts with "--" can still be given as --script=--odd.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) return false;
            value = argv[++i];
            return true;
        };
        if (!kAutomation && (name == "--headless" || name == "--script"))
            return fail("option " + name +
                        ": this build has no headless host or automation "
                        "(configured with LECTERN_AUTOMATION=OFF)");
        if (name == "--help" || name == "-h") {
            if (!flag(o.help)) return fail("option " + name + " takes no value");
        } else if (name == "--headless") {
            if (!flag(o.headless)) return fail("option " + name + " takes no value");
        } else if (name == "--script" || name == "--assets" || name == "--data-dir" ||
                   name == "--platform" || name == "--seed" || name == "--set") {
            if (!takeValue() || value.empty()) return fail("option " + name + " needs a value");
            if (name == "--script")
                o.script = value;
            else if (name == "--assets")
                o.assets = value;
            else if (name == "--data-dir")
                o.dataDir = value;
            else if (name == "--platform")
                o.platform = value;
            else if (name == "--seed") {
                uint64_t seed = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (ec != std::errc() || end != value.data() + value.size())
                    return fail("option --seed needs a whole number, got '" + value + "'");
                o.seed = seed;
            } else {
                auto eq = value.find('=');
                if (eq == std::string::npos || eq == 0)
                    return fail("option --set needs KEY=VALUE, got '" + value + "'");
                std::string key = value.substr(0, eq), setting = value.substr(eq + 1);
                // Checked here so that a typo stops the run before anything starts.
                std::string why;
                platform::ServiceSettings scratch;
                if (kAutomation) {
                    if (!platform::applySetting(scratch, key, setting, why)) return fail(why);
                } else if (const platform::Setting* known = platform::findSetting(key);
                           !known || !known->window || !known->read(scratch, setting)) {
                    return fail("option --set: this build takes only " + windowSettings() +
                                ", got '" + value + "'");
                }
                o.sets[key] = setting;
            }
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }
    if (o.help) return o;
    if (o.headless && o.script.empty()) return fail("option --headless needs --script FILE or -");
    return o;
}

}  // namespace lectern
