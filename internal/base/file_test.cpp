/*
 * Runs the file functions against real files in a temporary folder, mostly under a name outside
 * ASCII. Contents are set up and checked with the testsupport helpers or std::filesystem, so that
 * a mistake shared by the module's own reading and writing would still show. Expected system
 * messages come from helpers, since their text differs between systems.
 */
#include "internal/base/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// A path as the programs hold it: UTF-8 on every system.
std::string utf8(const fs::path& path) {
  // u8string holds char8_t units, which do not convert to std::string by themselves; the bytes are
  // copied one by one.
  std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

class Files : public testing::Test {
 protected:
  testsupport::TempDir dir_;
  // A name outside ASCII, which reaches Windows through its wide-character calls.
  fs::path at(const std::u8string& name = u8"cl\u00e9-\u043a\u043b\u044e\u0447.key") const {
    return dir_.path() / fs::path(name);
  }
};

// The length 10 is given because the text holds a NUL, at which a plain literal would end: five
// bytes for "line\n", two for "\r\n", then the NUL, 0xff and 0x1a.
TEST_F(Files, NewFileIsCreatedOnceAndKeepsItsBytes) {
  // Line ends, a NUL and the byte that ends a text file on Windows.
  const std::string bytes("line\n\r\n\0\xff\x1a", 10);
  const std::string path = utf8(at());
  auto file = OutputFile::CreateNew(path, 0600);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_TRUE(file->Write(bytes));
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(testsupport::ReadFile(at()), bytes) << "bytes were translated";
  // value_or turns a failed read into a plain mismatch, here and in the limit test, instead of
  // touching a value that is not there.
  EXPECT_EQ(ReadWholeFile(path).value_or("failed"), bytes);

  // The second attempt must fail on the existing name and leave the first content untouched.
  auto again = OutputFile::CreateNew(path, 0600);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "open " + path + ": " + testsupport::FileExistsReason());
  EXPECT_EQ(testsupport::ReadFile(at()), bytes);
}

// A limit reads the first bytes only, across the reads of one buffer.
TEST_F(Files, ReadingStopsAtTheLimit) {
  // 200000 bytes need several reads of the 65536-byte buffer. The 'y' at index 100000 is the last
  // byte that the limit 100001 lets through, so a cut one byte off would show. The limit one past
  // the size must give the whole file.
  std::string bytes(200000, 'x');
  bytes[100000] = 'y';
  testsupport::WriteFile(at(), bytes);
  const std::string path = utf8(at());
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{100001}, bytes.size(), bytes.size() + 1}) {
    EXPECT_EQ(ReadWholeFile(path, limit).value_or("failed"), bytes.substr(0, limit)) << limit;
  }
}

TEST_F(Files, AppendKeepsWhatIsThere) {
  const std::string path = utf8(at(u8"debug.log"));
  // Each round opens the file anew, so the second line stays behind the first only if opening
  // neither truncates nor starts at offset 0.
  for (const char* line : {"one\n", "two\n"}) {
    auto file = OutputFile::OpenForAppend(path, 0644);
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_TRUE(file->Write(line));
  }
  EXPECT_EQ(testsupport::ReadFile(path), "one\ntwo\n");
}

// Without the owner's write bit the file is read-only, on Windows too.
TEST_F(Files, ModeWithoutWriteMakesAReadOnlyFile) {
  auto file = OutputFile::CreateNew(utf8(at()), 0400);
  ASSERT_TRUE(file);
  // The mode governs later opens; the handle that created the file can still write to it.
  ASSERT_TRUE(file->Write("k"));
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(fs::status(at()).permissions() & fs::perms::owner_write, fs::perms::none);
  // Gives the write bit back, as Windows refuses to delete a read-only file.
  fs::permissions(at(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Files, RenameReplacesAndRemoveForgivesAMissingFile) {
  testsupport::WriteFile(at(u8"new"), "new");
  testsupport::WriteFile(at(), "old");
  ASSERT_TRUE(RenameFile(utf8(at(u8"new")), utf8(at())));
  EXPECT_EQ(testsupport::ReadFile(at()), "new");
  EXPECT_FALSE(fs::exists(at(u8"new")));

  EXPECT_TRUE(RemoveFile(utf8(at())));
  EXPECT_FALSE(fs::exists(at()));
  EXPECT_TRUE(RemoveFile(utf8(at()))) << "a missing file is no failure";
}

TEST_F(Files, ReadFailuresNameThePath) {
  const std::string missing = utf8(at());
  EXPECT_EQ(ReadWholeFile(missing).error().message(), testsupport::MissingFileMessage(missing));
  // POSIX systems open a folder for reading and fail at the read, while Windows already fails at
  // the open, so the helper supplies the whole message.
  EXPECT_EQ(ReadWholeFile(utf8(dir_.path())).error().message(),
            testsupport::FolderAsFileMessage(utf8(dir_.path())));
  EXPECT_FALSE(FileStatusAvailable(missing));
  // A folder has a status as well, so the function answers for more than plain files.
  EXPECT_TRUE(FileStatusAvailable(utf8(dir_.path())));
}

// The system would read a path only up to a NUL: such a path names no file,
// not the one before the NUL.
TEST_F(Files, PathWithNulNamesNoFile) {
  testsupport::WriteFile(at(), "kept");
  // The explicit length 2 keeps the NUL and the 'x'. Cut at the NUL, the path would name the
  // existing file, which the calls below must not touch.
  const std::string path = utf8(at()) + std::string("\0x", 2);
  EXPECT_FALSE(FileStatusAvailable(path));
  EXPECT_TRUE(ReadWholeFile(path).error().message().starts_with("open " + path + ": "));
  EXPECT_FALSE(OutputFile::OpenForAppend(path, 0644));
  EXPECT_FALSE(RemoveFile(path));
  EXPECT_FALSE(RenameFile(utf8(at()), path));
  // Cut at the NUL this would create "d"; the last check shows that it did not.
  EXPECT_FALSE(PreparePrivateFolder(utf8(dir_.path() / "d") + std::string("\0x", 2)));
  EXPECT_EQ(testsupport::ReadFile(at()), "kept");
  EXPECT_FALSE(fs::exists(dir_.path() / "d"));
}

TEST_F(Files, PrivateFolderIsMadeOnceAndRecognised) {
  const std::string folder = utf8(at(u8"d\u00e4ten"));
  EXPECT_EQ(PreparePrivateFolder(folder).value(), FolderState::Created);
  EXPECT_TRUE(fs::is_directory(at(u8"d\u00e4ten")));
  // The second call finds the folder that the first one made and reports it as Private instead of
  // failing.
  EXPECT_EQ(PreparePrivateFolder(folder).value(), FolderState::Private);
  testsupport::WriteFile(at(u8"plain"), "");
  EXPECT_EQ(PreparePrivateFolder(utf8(at(u8"plain"))).value(), FolderState::NotAFolder);
}

TEST_F(Files, FolderEntriesNameEachEntryOnce) {
  testsupport::WriteFile(at(), "");
  testsupport::WriteFile(at(u8".hidden"), "");
  fs::create_directory(at(u8"sub"));
  auto names = FolderEntries(utf8(dir_.path()));
  ASSERT_TRUE(names) << names.error().message();
  // The system lists entries in no fixed order. Sorted by bytes, "." comes before "c" and "c"
  // before "s", which gives the expected list; "." and ".." must be absent from it.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{".hidden", utf8(at().filename()), "sub"}));
  const std::string missing = utf8(at(u8"missing"));
  EXPECT_TRUE(FolderEntries(missing).error().message().starts_with("list " + missing + ": "));
}

}  // namespace
}  // namespace base
