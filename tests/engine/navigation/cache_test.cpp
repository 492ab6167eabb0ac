/*
 * Checks when a navigation mesh is computed and when it is loaded from its cache file, by baking a
 * small scene and reading origin() afterwards. Each test first directs the cache to its own
 * temporary folder. Apart from the first-use test, the bakes run in separate Engine instances, so
 * the file in that folder is what carries a mesh from one to the next. The file name depends on
 * the geometry and settings, and a file that fails its checks is logged as unreadable, baked again
 * and replaced.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "nav_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using namespace navtest;
namespace fs = std::filesystem;

namespace {

// A cache folder of the test's own: a fresh temporary folder (unique even when two test
// processes run at once), the navigation cache folder while it lives.
struct CacheFolder {
    testsupport::TempDir dir{"nav-cache"};
    CacheFolder() {
        EXPECT_TRUE(dir.ok());
        navigation::set_cache_folder(dir.path.string());
    }
    // The destructor body runs before dir is destroyed, so the cache setting lets go of the folder
    // first.
    ~CacheFolder() { navigation::set_cache_folder(""); }
};

// Bakes the fixture in a fresh engine and reports where the mesh came from.
NavMeshWorld::Origin bake_fixture(std::string* file = nullptr, int* polys = nullptr,
                                  float* path = nullptr) {
    // The engine lives only for this call, so everything the caller wants is copied out before the
    // return.
    Engine eng;
    build_fixture();
    NavMeshWorld& w = world();
    w.bake();
    if (file) *file = w.cache_file();
    if (polys) *polys = w.polygon_count();
    if (path) {
        std::vector<Vec3> c;
        *path = 0;
        // If no path is found, the length stays 0 and the callers' check against 12.5 fails. The
        // straight line is 12 m, so a longer result also shows that the path goes around the box.
        if (w.calculate_path({-6, 0, 0}, {6, 0, 0}, navigation::kAllAreas, &c))
            for (std::size_t i = 1; i < c.size(); ++i) *path += distance(c[i - 1], c[i]);
    }
    return w.origin();
}

}  // namespace

TEST(NavCache, UnchangedInputLoadsTheCache) {
    CacheFolder folder;
    std::string file;
    int polys_baked = 0, polys_loaded = 0;
    float path_baked = 0, path_loaded = 0;
    EXPECT_EQ(bake_fixture(&file, &polys_baked, &path_baked), NavMeshWorld::Origin::Baked);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(bake_fixture(nullptr, &polys_loaded, &path_loaded), NavMeshWorld::Origin::Cache);
    EXPECT_EQ(polys_loaded, polys_baked);
    EXPECT_FLOAT_EQ(path_loaded, path_baked);
    EXPECT_GT(path_loaded, 12.5f);
}

TEST(NavCache, ChangedGeometryOrSettingsMissTheCache) {
    CacheFolder folder;
    std::string first;
    bake_fixture(&first);
    {
        Engine eng;
        build_fixture();
        add_building({6, 1, 6}, {2, 2, 2});  // one more building
        world().bake();
        EXPECT_EQ(world().origin(), NavMeshWorld::Origin::Baked);
        EXPECT_NE(world().cache_file(), first);
    }
    {
        Engine eng;
        build_fixture();
        NavMeshSettings s;
        s.agent_radius = 0.6f;
        world().set_settings(s);
        world().bake();
        EXPECT_EQ(world().origin(), NavMeshWorld::Origin::Baked);
        EXPECT_NE(world().cache_file(), first);
    }
    // The variants were written under other names, so the file of the original input is still
    // there and still valid.
    EXPECT_EQ(bake_fixture(), NavMeshWorld::Origin::Cache);

    // Another city's cache under this city's name fails the hash check and is rebaked.
    std::string other;
    {
        // This input was already baked and stored above, so only its file name matters here and
        // the origin is not checked.
        Engine eng;
        build_fixture();
        add_building({6, 1, 6}, {2, 2, 2});
        world().bake();
        other = world().cache_file();
    }
    fs::copy_file(other, first, fs::copy_options::overwrite_existing);
    // Cleared so that the message found below can only come from the next bake.
    log::clear();
    EXPECT_EQ(bake_fixture(), NavMeshWorld::Origin::Baked);
    EXPECT_TRUE(log::contains("unreadable"));
    EXPECT_EQ(bake_fixture(), NavMeshWorld::Origin::Cache);
}

TEST(NavCache, DamagedCacheIsRebakedNeverTrusted) {
    CacheFolder folder;
    std::string file;
    int polys = 0;
    bake_fixture(&file, &polys);
    const auto size = fs::file_size(file);
    struct Damage {
        const char* what;
        // Plain function pointers are enough because none of the lambdas captures anything; the
        // path and original size come in as arguments.
        void (*apply)(const std::string& f, std::uintmax_t size);
    };
    const Damage damages[] = {
        {"truncated", [](const std::string& f, std::uintmax_t n) { fs::resize_file(f, n / 2); }},
        {"empty", [](const std::string& f, std::uintmax_t) { fs::resize_file(f, 0); }},
        {"one byte flipped",
         [](const std::string& f, std::uintmax_t n) {
             // Opening for both reading and writing keeps the contents; output mode alone would
             // truncate the file.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekg(static_cast<std::streamoff>(n / 2));
             char c = 0;
             io.read(&c, 1);
             c = static_cast<char>(c ^ 0x40);
             // Reading moved the position on by one, so it is set back to overwrite the same byte.
             // A file stream also needs a seek between a read and a write.
             io.seekp(static_cast<std::streamoff>(n / 2));
             io.write(&c, 1);
         }},
        {"garbage appended",
         [](const std::string& f, std::uintmax_t) {
             std::ofstream(f, std::ios::app | std::ios::binary) << "trailing";
         }},
        // Larger than any mesh of this input can be: refused by its size, never allocated.
        {"grown to 100 GB (sparse)",
         [](const std::string& f, std::uintmax_t) { fs::resize_file(f, 100ull << 30); }},
        {"a FIFO in its place",
         [](const std::string& f, std::uintmax_t) {
             // mkfifo fails if the name exists. Opening a FIFO for reading normally blocks until a
             // writer appears, so a loader that simply opened the path would hang here.
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each row damages the file that the previous round rebuilt, so the rows do not add up.
        d.apply(file, size);
        log::clear();
        int again = 0;
        float path = 0;
        EXPECT_EQ(bake_fixture(nullptr, &again, &path), NavMeshWorld::Origin::Baked);
        EXPECT_EQ(again, polys);
        EXPECT_GT(path, 12.5f);
        EXPECT_TRUE(log::contains("unreadable"));
        // The rebake rewrote a good cache.
        EXPECT_EQ(fs::file_size(file), size);
        EXPECT_EQ(bake_fixture(), NavMeshWorld::Origin::Cache);
    }
}

TEST(NavCache, BakesOnFirstUseOnlyOnce) {
    CacheFolder folder;
    Engine eng;
    build_fixture();
    NavMeshWorld& w = world();
    EXPECT_FALSE(w.is_baked());
    add_agent({-6, 0, 0});  // enabling an agent bakes
    EXPECT_TRUE(w.is_baked());
    EXPECT_EQ(w.origin(), NavMeshWorld::Origin::Baked);
    NavHit h;
    EXPECT_TRUE(navigation::sample_position({1, 0, 5}, 1, navigation::kAllAreas, &h));
    // A second bake would find the file just written and report Cache, so Baked shows that the
    // mesh in memory was reused.
    EXPECT_EQ(w.origin(), NavMeshWorld::Origin::Baked);  // not baked (or loaded) again
}

// The bake splits its tiles over threads; how many must not change a byte of the mesh.
TEST(NavCache, OneThreadAndAllThreadsBakeTheSameMesh) {
    CacheFolder folder;
    auto bake_with = [](int threads, int* tiles) {
        Engine eng;
        build_fixture();
        add_building({6, 1, 6}, {2, 2, 2});
        NavMeshSettings s;
        s.tile_size = 16;  // 4 m tiles: many tiles over the fixture
        s.bake_threads = threads;
        world().set_settings(s);
        world().bake();
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not
        // compile in a lambda that returns the bytes.
        EXPECT_EQ(world().origin(), NavMeshWorld::Origin::Baked);
        *tiles = world().tile_count();
        const std::string file = world().cache_file();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file is removed once read, so the next run has to bake instead of loading this
        // result.
        fs::remove(file);
        return bytes;
    };
    int tiles_one = 0, tiles_all = 0, tiles_eight = 0;
    const std::vector<char> one = bake_with(1, &tiles_one);
    const std::vector<char> all = bake_with(0, &tiles_all);  // every hardware thread
    const std::vector<char> eight = bake_with(8, &tiles_eight);
    // With only a few tiles the threads would have little to divide and the comparison would show
    // little.
    EXPECT_GT(tiles_one, 8);
    // Empty files would compare equal and prove nothing.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(tiles_all, tiles_one);
    EXPECT_EQ(tiles_eight, tiles_one);
    EXPECT_TRUE(all == one);
    EXPECT_TRUE(eight == one);
}
