/*
 * Reads the command line into an Options value and builds the texts for help and version.
 * parseOptions walks the words once, left to right; a word that takes a value passes through
 * setValue and, for --set, readSet, and the first refusal ends the walk with one error message.
 * The platform's settings table serves twice: it backs the check of a --set pair and supplies the
 * settings shown in the help. A build without automation refuses the headless options and accepts
 * only the settings marked for the window.
 */
#include "main/Options.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/ServiceSettings.h"

#if LECTERN_AUTOMATION
#include "main/Driver.h"
#endif

namespace lectern {

namespace {

// A constant beside the macro lets ordinary if statements choose by it, with both branches still
// compiled; #if remains for code that needs Driver.h, which is included only with automation.
constexpr bool kAutomation = LECTERN_AUTOMATION;

#if LECTERN_AUTOMATION
constexpr size_t kHelpWidth = 96;

// The script's commands, as many to a line as fit, so that no usage is broken in two.
std::string commandList() {
    std::string text = "commands of a script, one a line:\n";
    std::string line = " ";
    for (const std::string& usage : commandUsages()) {
        // The 2 counts the space before a usage and the comma after it: a line of 60 characters
        // still takes a usage of 34 (60 + 34 + 2 = 96), while one of 35 starts a new line.
        if (line.size() + usage.size() + 2 > kHelpWidth) {
            text += line + "\n";
            line = " ";
        }
        line += " " + usage + ",";
    }
    // Turns the comma after the last usage into the closing newline.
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

// The options that take a value, with the text field each fills (null: read on its own).
constexpr std::pair<std::string_view, std::string Options::*> kValueOptions[] = {
    {"--script", &Options::script},
    {"--assets", &Options::assets},
    {"--data-dir", &Options::dataDir},
    {"--platform", &Options::platform},
    {"--seed", nullptr},
    {"--set", nullptr},
};

// A new value option needs a row in the table above, or parseOptions calls it unknown. A row with
// a null field also needs its own branch in setValue, or its value is silently dropped.
bool takesValue(const std::string& name) {
    for (const auto& option : kValueOptions)
        if (option.first == name) return true;
    return false;
}

bool readSet(Options& o, const std::string& value, std::string& why) {
    auto eq = value.find('=');
    // The split is at the first '=', so the value may hold more of them. An empty key is refused
    // here, but an empty value goes on to the setting's own check.
    if (eq == std::string::npos || eq == 0) {
        why = "option --set needs KEY=VALUE, got '" + value + "'";
        return false;
    }
    std::string key = value.substr(0, eq), setting = value.substr(eq + 1);
    // Checked here so that a typo stops the run before anything starts.
    platform::ServiceSettings scratch;
    if (kAutomation) {
        if (!platform::applySetting(scratch, key, setting, why)) return false;
    } else if (const platform::Setting* known = platform::findSetting(key);
               !known || !known->window || !known->read(scratch, setting)) {
        why = "option --set: this build takes only " + windowSettings() + ", got '" + value + "'";
        return false;
    }
    // Only the text is kept, and a repeated key replaces its earlier value, so the last --set
    // wins.
    o.sets[key] = setting;
    return true;
}

// Gives a value option its value; false with the reason for a value it cannot take.
bool setValue(Options& o, const std::string& name, const std::string& value, std::string& why) {
    if (name == "--set") return readSet(o, value, why);
    if (name == "--seed") {
        uint64_t seed = 0;
        // from_chars skips no spaces and takes no sign for an unsigned type. Comparing `end`
        // refuses a tail, as in 12x, where reading stops after 12; a number too large for 64 bits
        // comes back as an error in `ec`.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (ec != std::errc() || end != value.data() + value.size()) {
            why = "option --seed needs a whole number, got '" + value + "'";
            return false;
        }
        o.seed = seed;
        return true;
    }
    for (const auto& [option, field] : kValueOptions)
        if (option == name && field) o.*field = value;
    return true;
}

}  // namespace

std::string usageText() {
    std::string text =
        "usage: lectern [options]\n"
        "Lectern teaches children to read the Arabic script of the Quran with an illustrated\n"
        "primer of 75 pages; a tap on a letter, syllable or word plays its pronunciation.\n"
        "options:\n";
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
    text += "  --version            the program's name and version\n";
#if LECTERN_AUTOMATION
    text += commandList();
#else
    text += "(built without the headless host and the automation driver)\n";
#endif
    return text;
}

std::string versionText() { return std::string("lectern ") + LECTERN_VERSION + "\n"; }

std::string executableDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // absolute() clears `ec` when it succeeds, so the test below fails only if both ways did. A
    // bare program name is resolved against the working directory, not PATH.
    if (ec && argv0 && *argv0) self = std::filesystem::absolute(argv0, ec);
    if (ec || self.empty()) return {};
    return self.parent_path().string();
}

namespace {

// What was typed reaches the error, and a control byte in it would break the one line or move
// the terminal: each is shown as an escape instead.
std::string escapeControl(const std::string& text) {
    std::string out;
    // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative and so escape
    // them as control bytes; here they are copied unchanged.
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            static const char* const kHex = "0123456789abcdef";
            out += "\\x";
            // High half first, then low: byte 0x1b gives 1 and b, shown as \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    // Each refusal below leaves through here, so the prefix and the escaping are applied once and
    // setValue's reasons stay bare.
    auto fail = [&](const std::string& message) -> std::optional<Options> {
        error = "lectern: " + escapeControl(message);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        bool inlineValue = false;
        // Cut at the first '=' only: --set=KEY=VALUE gives the name --set and the value KEY=VALUE.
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
            // Advancing i keeps the loop from reading the value as an option. A lone - gets this
            // far, which lets --script - work.
            value = argv[++i];
            return true;
        };
        // Must come before the table lookup, which lists --script in either build and would accept
        // it.
        if (!kAutomation && (name == "--headless" || name == "--script"))
            return fail("option " + name +
                        ": this build has no headless host or automation "
                        "(configured with LECTERN_AUTOMATION=OFF)");
        if (name == "--help" || name == "-h") {
            if (!flag(o.help)) return fail("option " + name + " takes no value");
        } else if (name == "--version") {
            if (!flag(o.version)) return fail("option " + name + " takes no value");
        } else if (name == "--headless") {
            if (!flag(o.headless)) return fail("option " + name + " takes no value");
        } else if (takesValue(name)) {
            // Refusing an empty value, as in --assets=, keeps an empty field meaning that the
            // option was not given.
            if (!takeValue() || value.empty()) return fail("option " + name + " needs a value");
            std::string why;
            if (!setValue(o, name, value, why)) return fail(why);
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }
    // Returns before the script check, so --headless --help works; a bad option anywhere on the
    // line has already failed.
    if (o.help || o.version) return o;
    if (o.headless && o.script.empty()) return fail("option --headless needs --script FILE or -");
    return o;
}

}  // namespace lectern
