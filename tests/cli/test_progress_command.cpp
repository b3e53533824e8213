#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "LecternProcess.h"

// The automation's view of the reading progress the store file keeps.

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

TEST(ProgressCommand, AnswersNullOnAFreshFolderAndThePagesReadOnceWritten) {
    const fs::path data =
        fs::temp_directory_path() / ("lectern-progress-cli-" + std::to_string(getpid()));
    fs::remove_all(data);
    cli::LecternProcess app({"--headless", "--script", "-", "--assets", LECTERN_ASSETS_DIR,
                             "--data-dir", data.string(), "--seed", "1"});
    app.ask("wait 600");
    EXPECT_EQ(Json::parse(app.ask("progress")), Json::parse(R"({"ok":true,"progress":null})"));
    app.ask("click btnPlay");
    app.ask("wait 800");
    app.ask("click btnNext");  // the index to page 2
    app.ask("wait 800");
    app.ask("click btnNext");
    app.ask("wait 5000");
    app.ask("app background");
    Json answer = Json::parse(app.ask("progress"));
    ASSERT_TRUE(answer["progress"].is_object()) << answer;
    EXPECT_EQ(answer["progress"]["pages"], Json::parse("[2,3]"));
    EXPECT_EQ(answer["progress"]["heard"], Json::array());
    ASSERT_EQ(answer["progress"]["days"].size(), 1u);
    // From the tap that turned to page 2 to the background: 800 + 5000 ms, in whole seconds.
    EXPECT_EQ(answer["progress"]["days"].begin().value(), 5);
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
    fs::remove_all(data);
}

}  // namespace
