// A write the disk refuses (ENOSPC injected into every write(2) of the real host with libfiu) over
// a file that is already there leaves the old file whole: a text file, an image, a picked CSV file.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;

constexpr const char* kPreload = "/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so";

TEST(FailedWrite, AFullDiskLeavesTheFileThatWasThereWhole) {
  testing::TempDir dir;
  const fs::path home = dir / "home";
  const fs::path data = TesthostProcess::data_folder(home);
  const fs::path picked = home / "Documents/karten.csv";
  fs::create_directories(data);
  struct Case {
    const char* label;
    const char* name;
    fs::path file;
    bool bytes;  // sent as the raw body of write_file
  };
  const Case cases[] = {
      {"a text file the page saves", "plugin:fs|write_text_file", data / "notes.txt", false},
      {"an image", "plugin:fs|write_file", data / "media/image.png", true},
      {"a CSV file picked in the save dialog", "plugin:fs|write_text_file", picked, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::write_file(c.file, "the old contents, whole");
    TesthostProcess host(home, {"LD_PRELOAD=" + std::string(kPreload),
                                "TZ_TESTHOST_FAULTS=enable name=posix/io/rw/write,failinfo=28\n"});
    if (c.file == picked) {  // picked in the save dialog of this run, as the CSV export does
      host.script_dialogs({{"save", Json::array({picked.string()})}});
      ASSERT_EQ(host.call("plugin:dialog|save", {{"title", "CSV"}}).status, 200);
    }
    testing::HostAnswer answer =
        c.bytes ? host.post(c.name, std::string(100000, 'n'), Json{{"path", c.file.string()}}.dump())
                : host.call(c.name, {{"path", c.file.string()}, {"contents", std::string(100000, 'n')}});
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_NE(answer.body.find("No space left on device"), std::string::npos) << answer.body;
    EXPECT_EQ(testing::read_file(c.file), "the old contents, whole");
    for (const auto& entry : fs::directory_iterator(c.file.parent_path()))
      EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
  }
}

}  // namespace
}  // namespace tz
