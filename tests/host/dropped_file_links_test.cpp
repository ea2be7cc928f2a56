/*
 * Tests fw::DroppedFileLinks and its helpers fw::plain_path and fw::link_name: which paths count
 * as plain, how a link gets its numbered name, where an instance puts its links and what is left
 * after it ends. The DroppedFiles fixture builds, under a per-process folder in the system
 * temporary directory, a private runtime folder, a shared sticky temporary folder and a folder of
 * source files. Each test constructs DroppedFileLinks from a runtime folder, that temporary folder
 * and the program name "app", calls link on file paths, and checks the returned names and links
 * and what stays on disk once the object is destroyed. Other tests first plant what ended
 * instances leave behind, a lock file beside a folder of links. They then check that a new object
 * clears only those leftovers, never follows a link and never touches the user's files, even while
 * another user swaps folders under it.
 */
#include "framework/dropped_file_links.h"

#include "child_process.h"
#include "folder_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The cases expect spaces and non-ASCII letters to pass. A percent escape, '#', '?', a newline or
// the lone byte 0xff, which is not UTF-8, each make plain_path return false.
TEST(DroppedFileLinks, APathIsPlainOnlyWithoutWhatAnAddressWouldReadIntoIt) {
  const struct {
    std::string path;
    bool plain;
  } cases[] = {
      {"/run/user/1000/de.ferrowind.sonnelo/dropped", true},
      {"/home/jürgen/Aufnahmen mit Leerzeichen", true},
      {"/home/a%20b", false},
      {"/tmp/x#y", false},
      {"/tmp/x?y", false},
      {"/tmp/zwei\nZeilen", false},
      {"/tmp/\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::plain_path(c.path), c.plain) << c.path;
}

// Every expected name is the number 7, followed by the source's extension only when that extension
// is plain. ".wav" survives an escaped stem and ".WAV" keeps its case. "..%2Fgeheim.txt" gives
// "7.txt", so nothing from the stem, an encoded slash included, reaches the link's name. An escape
// or stray byte in the extension, an empty extension, a name that only starts with a dot, or a
// seventeen-letter extension all leave the bare number.
TEST(DroppedFileLinks, ALinkIsNamedByItsNumberAndKeepsAPlainExtension) {
  const struct {
    std::string path, name;
  } cases[] = {
      {"/a/Take%201.wav", "7.wav"},
      {"/a/Interview.WAV", "7.WAV"},
      {"/a/..%2Fgeheim.txt", "7.txt"},
      {"/a/%41#x?y.wav", "7.wav"},
      {"/a/ohne Endung", "7"},
      {"/a/.versteckt", "7"},
      {"/a/name.w%61v", "7"},
      {"/a/name.\xff", "7"},
      {"/a/name.", "7"},
      {"/a/name.seventeen_letters", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::link_name(7, c.path), c.name) << c.path;
}

// The runtime folder and the temporary folder as a session has them: the one private,
// the other shared by every user and sticky.
class DroppedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test processes that run at once apart. remove_all first clears whatever an
    // earlier run with the same pid left behind.
    root_ = fs::temp_directory_path() / ("sonnelo-dropped-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "files");
    runtime_ = (root_ / "run").string();
    temporary_ = (root_ / "tmp").string();
    fs::create_directory(runtime_);
    // owner_all is mode 0700. The refusal test restores this same mode after each of its cases.
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_directory(temporary_);
    // all plus the sticky bit is mode 1777. Instances fall back to this folder, and the tests
    // expect it to be empty again once they end.
    fs::permissions(temporary_, fs::perms::all | fs::perms::sticky_bit);
    // For program name "app", links are expected one folder below this path, in a folder of the
    // instance's own.
    parent_ = runtime_ + "/app/dropped";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes the bytes in binary mode under root_/files and returns the path. The name goes to the
  // filesystem as given, so it may hold escapes or bytes that are not UTF-8.
  std::string file(const std::string& name, const std::string& bytes = "audio") {
    const fs::path path = root_ / "files" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  static std::string read(const std::string& path) { return file_bytes(path); }
  static std::set<std::string> tree(const fs::path& root) { return folder_tree(root); }
  // An ended instance as it is left below `parent`: a free lock and a folder with a link
  // named as the program names them, to one of the user's files.
  void plant_ended_instance(const fs::path& parent, const std::string& id, const fs::path& target) {
    fs::create_directories(parent / id);
    // An empty id.lock that no process holds, so the instance reads as ended.
    std::ofstream(parent / (id + ".lock"));
    // The link points at a real user file. A sweep that followed it or deleted its target would
    // change what tree(music()) reports.
    fs::create_symlink(target, parent / id / "01.mp3");
  }
  // The user's music, which planted links name.
  fs::path music() {
    const fs::path folder = root_ / "home/Musik";
    fs::create_directories(folder);
    // Each file holds "song " plus its own name, so a later read can tell that a target was left
    // unchanged.
    for (const char* name : {"01.mp3", "02.mp3", "7.jpg"}) std::ofstream(folder / name) << "song " << name;
    return folder;
  }
  // The object is returned by value. Its destruction at the end of a scope is what the tests rely
  // on to remove the instance's links.
  fw::DroppedFileLinks links(const std::string& runtime) { return fw::DroppedFileLinks(runtime, temporary_, "app"); }

  fs::path root_;
  std::string runtime_, temporary_, parent_;
};

TEST_F(DroppedFiles, EachFileIsLinkedUnderAPlainNameAndTheLinksGoWithTheInstanceButNotTheFiles) {
  // The odd name holds an encoded slash, a space and a byte that is not UTF-8. Its link name must
  // therefore come only from the number and the extension.
  const std::string odd = file("..%2Fgeheim \xff.txt", "eins"), plain = file("Einfach.wav", "zwei");
  std::string links_folder;
  {
    // The inner scope destroys dropped before the checks below it, so those checks see what ending
    // the instance removed.
    fw::DroppedFileLinks dropped = links(runtime_);
    auto linked = dropped.link({odd, plain});
    ASSERT_TRUE(linked.ok()) << linked.error().debug;
    ASSERT_EQ(linked.value().size(), 2u);
    const auto& a = linked.value()[0];
    const auto& b = linked.value()[1];
    // The returned name is the file's own, with its escape kept as literal text and U+FFFD where
    // the bad byte stood. The link itself is numbered.
    EXPECT_EQ(a.name, "..%2Fgeheim \uFFFD.txt") << "as the engine shows a name that is no UTF-8";
    EXPECT_EQ(b.name, "Einfach.wav");
    // Numbers start at 1 in drop order: the first file's link is 1.txt and the second's is 2.wav.
    EXPECT_EQ(fs::path(a.link).filename(), "1.txt");
    EXPECT_EQ(fs::path(b.link).filename(), "2.wav");
    // Two parent_path steps: the link sits in the instance's own folder, and that folder sits in
    // parent_.
    EXPECT_EQ(fs::path(a.link).parent_path().parent_path(), parent_) << "in the runtime folder";
    EXPECT_TRUE(fw::plain_path(a.link) && fw::plain_path(b.link));
    EXPECT_EQ(read(a.link), "eins");
    EXPECT_EQ(read(b.link), "zwei");
    links_folder = fs::path(a.link).parent_path().string();
    // Dropping the same file again gives a new link, 3.wav, because numbering continues across
    // calls on one object.
    auto later = dropped.link({plain});
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(fs::path(later.value()[0].link).filename(), "3.wav") << "a later drop's links never replace earlier ones";
  }
  // symlink_status checks the path itself, so the check does not depend on any target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(links_folder))) << "the instance's folder goes at its end";
  EXPECT_TRUE(fs::is_empty(parent_)) << "and its lock";
  // The runtime folder was usable, so no fallback folder should have appeared in the temporary
  // folder.
  EXPECT_TRUE(fs::is_empty(temporary_));
  // The sources keep their contents: ending an instance removes links, never the files they point
  // to.
  EXPECT_EQ(read(odd), "eins");
  EXPECT_EQ(read(plain), "zwei");
}

// Wherever the runtime folder cannot be used, drops still work: from a folder of the
// instance's own in the temporary folder, which no other user can make first or foresee.
// What lies where the runtime folder was refused is never touched.
TEST_F(DroppedFiles, ARuntimeFolderThatIsRefusedGivesWayToAFolderOfTheInstancesOwn) {
  const std::string wav = file("a.wav", "bleibt");
  const fs::path elsewhere = root_ / "elsewhere";
  const std::string ended = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  // what labels the trace and runtime is handed to DroppedFileLinks. plant builds the layout that
  // should be refused, and root_only marks the cases that need chown to another uid.
  struct Case {
    std::string what, runtime;
    std::function<void()> plant;
    bool root_only = false;
  };
  // The setup replaces `where` with a directory symlink to `elsewhere`, which holds planted ended
  // instances. A sweep that followed the link would change tree(elsewhere).
  const auto link_to_elsewhere = [&](const fs::path& where) {
    return [=, this] {
      fs::create_directories(where.parent_path());
      fs::create_directory_symlink(elsewhere, where);
    };
  };
  // The setup gives the folder to uid and gid 4321. chown to another user needs root, which is why
  // these cases set root_only.
  const auto foreign = [](const fs::path& folder, fs::perms perms) {
    return [=] {
      fs::create_directories(folder);
      fs::permissions(folder, perms);
      ASSERT_EQ(::chown(folder.c_str(), 4321, 4321), 0);
    };
  };
  const fs::path run(runtime_);
  const std::vector<Case> cases = {
      {"a path an address would misread", (root_ / "run%20x").string(), [&] { fs::create_directory(root_ / "run%20x"); }},
      {"a relative path", "run", [] {}},
      {"none", "", [] {}},
      {"the runtime folder a link", (root_ / "run-link").string(), link_to_elsewhere(root_ / "run-link")},
      {"the program's folder in it a link", runtime_, link_to_elsewhere(run / "app")},
      {"the dropped files' folder a link", runtime_, link_to_elsewhere(run / "app/dropped")},
      {"the runtime folder a file", (root_ / "run-file").string(), [&] { std::ofstream(root_ / "run-file"); }},
      {"a runtime folder that others may write",  runtime_, [&] { fs::permissions(run, fs::perms::all); }},
      {"a runtime folder of another user's", runtime_, foreign(run, fs::perms::owner_all), true},
      {"the program's folder made first by another user", runtime_, foreign(run / "app", fs::perms::all), true},
      {"the dropped files' folder another user's", runtime_, foreign(run / "app/dropped", fs::perms::owner_all), true},
  };
  for (const Case& c : cases) {
    // Cases that need root are skipped silently for other users, and every other case still runs.
    if (c.root_only && ::getuid() != 0) continue;
    SCOPED_TRACE(c.what);
    // Behind every link: an ended instance's lock and links, as a sweep would take them.
    fs::create_directories(elsewhere / "app/dropped");
    plant_ended_instance(elsewhere, ended, music() / "01.mp3");
    plant_ended_instance(elsewhere / "app/dropped", ended, music() / "02.mp3");
    c.plant();
    // The snapshots are taken after c.plant, so any change the instance makes behind a link, or to
    // the user's files, shows in the comparisons after the scope.
    const std::set<std::string> planted = tree(elsewhere), user = tree(music());
    {
      fw::DroppedFileLinks dropped = links(c.runtime);
      auto linked = dropped.link({wav});
      ASSERT_TRUE(linked.ok()) << linked.error().debug;
      // own is the fallback folder: the folder that holds the instance's folder of links.
      const fs::path link = linked.value()[0].link, own = link.parent_path().parent_path();
      EXPECT_EQ(read(link), "bleibt");
      EXPECT_EQ(own.parent_path(), temporary_) << link;
      EXPECT_TRUE(own.filename().string().starts_with("app-dropped-")) << link;
      // The suffix must not be the literal XXXXXX, so the folder's name is one another user could
      // not make first or foresee.
      EXPECT_NE(own.filename(), "app-dropped-XXXXXX");
      struct stat st;
      // lstat rather than stat: a symlink planted in place of the folder would then fail S_ISDIR
      // instead of reporting its target.
      ASSERT_EQ(::lstat(own.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700);
    }
    EXPECT_TRUE(fs::is_empty(temporary_)) << "the instance's own folder goes with it";
    EXPECT_EQ(tree(elsewhere), planted);
    EXPECT_EQ(tree(music()), user);
    // Each case ends by removing `elsewhere` and every runtime path any case may create, then
    // remaking the 0700 runtime folder. The next case therefore starts from the fixture's layout.
    fs::remove_all(elsewhere);
    for (const fs::path& made : {run, root_ / "run%20x", root_ / "run-link", root_ / "run-file"})
      fs::remove_all(made);
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
  }
}

TEST_F(DroppedFiles, WithoutAFolderWhosePathIsPlainADropIsRefused) {
  // The runtime folder is empty, and the first test shows that a '#' makes plain_path refuse a
  // path. No folder remains for the drop, so link must fail.
  fw::DroppedFileLinks dropped("", (root_ / "a#b").string(), "app");
  EXPECT_FALSE(dropped.link({file("a.wav")}).ok());
}

TEST_F(DroppedFiles, AStartClearsTheLinksOfEndedInstancesAndNothingElse) {
  const std::string wav = file("a.wav", "bleibt");
  const std::string ended = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  // The ended instance holds one link of ours and one plain file that is not a link.
  fs::create_directories(parent_ + "/" + ended);
  std::ofstream(parent_ + "/" + ended + ".lock");
  fs::create_symlink(wav, parent_ + "/" + ended + "/1.wav");
  std::ofstream(parent_ + "/" + ended + "/Notiz.txt") << "fremd";  // not a link of ours: stays
  // Planted names that are not an instance's, and a link in place of a folder.
  std::ofstream(parent_ + "/..lock");
  std::ofstream(parent_ + "/...lock");
  const std::string linked = "1b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  fs::create_directories(root_ / "user/Album");
  std::ofstream(root_ / "user/Album/1.mp3") << "song";
  // This id is a directory symlink to the user's album, with a free lock beside it. A sweep that
  // followed it would delete 1.mp3.
  fs::create_directory_symlink(root_ / "user/Album", parent_ + "/" + linked);
  std::ofstream(parent_ + "/" + linked + ".lock");
  // A running instance's links.
  fw::DroppedFileLinks running = links(runtime_);
  auto mine = running.link({wav});
  ASSERT_TRUE(mine.ok());

  // Constructing the object is the sweep; no link call is needed.
  fw::DroppedFileLinks next = links(runtime_);
  EXPECT_FALSE(fs::exists(fs::symlink_status(parent_ + "/" + ended + "/1.wav"))) << "the ended instance's link";
  EXPECT_EQ(read(parent_ + "/" + ended + "/Notiz.txt"), "fremd");
  EXPECT_TRUE(fs::exists(parent_ + "/" + ended + ".lock")) << "kept with its folder, which is not empty";
  EXPECT_EQ(read(mine.value()[0].link), "bleibt") << "the running instance's link";
  EXPECT_TRUE(fs::exists(parent_ + "/..lock") && fs::exists(parent_ + "/...lock"));
  EXPECT_EQ(read((root_ / "user/Album/1.mp3").string()), "song") << "a link in place of a folder is not followed";
  EXPECT_EQ(read(wav), "bleibt");
}

// Instances that had to use the temporary folder leave their own folders there when
// they end without clearing up; the next start clears those it can tell for its own.
TEST_F(DroppedFiles, AStartClearsTheTemporaryFoldersOfEndedInstancesOnly) {
  const fs::path tmp(temporary_);
  const std::string ended = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  const fs::path song = music() / "01.mp3";
  // Only this folder has the program's prefix together with an ended instance inside it, so it is
  // the only one the test expects to go.
  fs::create_directory(tmp / "app-dropped-Ab12Cd");
  plant_ended_instance(tmp / "app-dropped-Ab12Cd", ended, song);
  fs::create_directory(tmp / "app-dropped-Zz99Yy");  // just made by a starting instance: not yet claimed
  fs::create_directory(tmp / "other-dropped-Ab12Cd");
  plant_ended_instance(tmp / "other-dropped-Ab12Cd", ended, song);  // another program's
  // An empty runtime path makes the instance fall back to the temporary folder.
  fw::DroppedFileLinks running("", temporary_, "app");
  ASSERT_TRUE(running.link({file("a.wav")}).ok());
  // live is the name of the running instance's fallback folder: from the link, up to the
  // instance's folder, then up to its own folder.
  const std::string live = fs::path(running.link({file("b.wav")}).value()[0].link).parent_path().parent_path().filename();
  // As root, a folder with the program's prefix is planted under uid 4321, holding an ended
  // instance. It is expected to stay.
  if (::getuid() == 0) {
    fs::create_directory(tmp / "app-dropped-Xy34Zw");
    plant_ended_instance(tmp / "app-dropped-Xy34Zw", ended, song);
    ASSERT_EQ(::lchown((tmp / "app-dropped-Xy34Zw").c_str(), 4321, 4321), 0);
  }
  std::set<std::string> kept = tree(tmp);
  // The expected tree is everything now under tmp except entries under app-dropped-Ab12Cd. The
  // loop uses erase's returned iterator so that advancing stays valid.
  for (auto it = kept.begin(); it != kept.end();) it = it->starts_with("app-dropped-Ab12Cd") ? kept.erase(it) : ++it;

  // The equality below also requires that constructing next adds nothing to tmp. Its own fallback
  // folder may only appear once it links a file.
  fw::DroppedFileLinks next("", temporary_, "app");
  EXPECT_EQ(tree(tmp), kept);
  EXPECT_TRUE(fs::exists(tmp / live)) << "the running instance's";
  EXPECT_EQ(read(song), "song 01.mp3");
}

// Another user who can write where the dropped files' folder lies plants an ended
// instance and swaps its folder for a link to the user's music while the sweep runs.
TEST_F(DroppedFiles, AnotherUsersPlantedInstanceNeverLeadsTheSweepToTheUsersFiles) {
  if (::getuid() != 0) GTEST_SKIP() << "playing another user needs root";
  const fs::path shared = root_ / "shared", dropped = shared / "app/dropped";
  const std::string id = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  const fs::path user = music();
  const std::set<std::string> before = tree(user);
  fs::create_directories(dropped);
  // Mode 0777 on all three levels lets uid 4321 rename entries inside the "dropped" folder.
  for (const fs::path& p : {shared, shared / "app", dropped}) fs::permissions(p, fs::perms::all);
  plant_ended_instance(dropped, id, user / "01.mp3");
  // Together with the planted link, the instance now links all three of the user's files.
  for (const char* name : {"02.mp3", "7.jpg"}) fs::create_symlink(user / name, dropped / id / name);
  // "swap" is a directory symlink to the user's folder, ready to trade places with the instance's
  // folder.
  fs::create_directory_symlink(user, dropped / "swap");
  // lchown changes the owner of each link itself rather than its target, so the folder, the lock
  // and "swap" all belong to the other user.
  for (const fs::path& p : {dropped / id, dropped / (id + ".lock"), dropped / "swap"})
    ASSERT_EQ(::lchown(p.c_str(), 4321, 4321), 0);
  // Swaps the folder and the link as fast as it can, as the other user.
  const char* swapper =
      "import ctypes, sys\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "a, b = sys.argv[1].encode(), sys.argv[2].encode()\n"
      "print('ready', flush=True)\n"
      "while True: libc.renameat2(-100, a, -100, b, 2)\n";
  // setpriv runs the swapper as uid and gid 4321 with no supplementary groups. It is handed the
  // instance's folder and "swap", with only PATH set.
  ChildProcess other({"/usr/bin/setpriv", "--reuid=4321", "--regid=4321", "--clear-groups", "/usr/bin/python3", "-c",
                      swapper, (dropped / id).string(), (dropped / "swap").string()},
                     {"PATH=/usr/bin:/bin"});
  // The drops start only once the swapper reports that it is ready, so its swapping is already
  // under way.
  ASSERT_EQ(other.line(10).value_or(""), "ready");
  const std::string wav = file("a.wav", "bleibt");
  // Each of the 200 rounds constructs a new object, and so sweeps the shared "dropped" folder
  // while the swapping goes on. Each round also checks that a drop still works.
  for (int run = 0; run < 200; ++run) {
    fw::DroppedFileLinks links(shared.string(), temporary_, "app");
    auto linked = links.link({wav});
    ASSERT_TRUE(linked.ok()) << linked.error().debug;
    ASSERT_EQ(read(linked.value()[0].link), "bleibt");
  }
  // After every round, the user's folder must look exactly as it did before.
  EXPECT_EQ(tree(user), before);
}

}  // namespace
