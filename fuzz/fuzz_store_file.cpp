// The store's file as another run, another program or a damaged disk may have left it: the input
// is written as the file and the store opened on it. A file the store takes is kept where it is;
// one it refuses is set aside byte for byte. Either way the store opens with a usable file: a
// save succeeds, and the saved value is on disk and read back by a new store.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzCheck.h"
#include "platform/common/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

using lectern::fuzz::require;

constexpr const char* kKey = "arrBookMe";
constexpr const char* kValue = "[false,true,false]";

// A folder in memory where there is one: every save syncs the file.
fs::path scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("lectern-fuzz-store-" + std::to_string(::getpid()));
    }();
    return dir;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files the store set aside, and whether the store's own file is still there.
std::vector<fs::path> setAside(const fs::path& dir, const fs::path& file) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(file.filename().string() + ".corrupt-", 0) == 0 &&
            name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            out.push_back(entry.path());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = scratch();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "store.sqlite";
    const std::string input = lectern::fuzz::text(data, size);
    {
        std::ofstream out(file, std::ios::binary);
        out << input;
    }
    {
        platform::SqliteStore store("fuzz", file.string(), nullptr, nullptr, 0);
        require(store.hasRead(), "a file that is only bytes counted as out of reach");
        auto aside = setAside(dir, file);
        require(aside.size() <= 1, "the file set aside twice");
        if (!aside.empty())
            require(bytesOf(aside.front()) == input, "the file set aside is not the file");
        store.set(kKey, kValue);
        require(store.flush(), "a save to the store failed");
        require(platform::SqliteStore::readFromDisk(file.string(), kKey) == kValue,
                "the saved value is not on disk");
    }
    platform::SqliteStore again("fuzz", file.string(), nullptr, nullptr, 0);
    require(again.get(kKey) == kValue, "a new store does not read the saved value");
    fs::remove_all(dir);
    return 0;
}
