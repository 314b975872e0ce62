/*
 * Tests the Linux file utilities against a temporary resource tree. The fixture points the
 * resource root at a fresh folder, fills it with small files whose contents are their own names,
 * and wraps every test in a pushed pool and a purge of the shared instance. The cases cover how
 * search paths and resolution folders are normalised and combined, the full-path cache, filename
 * lookup dictionaries, raw reads, existence checks and the writable folder, property lists turned
 * into containers, and the class type id.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <typeinfo>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxPoolManager.h"
#include "engine/base/GxString.h"
#include "engine/platform/linux/GxFileUtilsLinux.h"
#include "tests/support/TestSupport.h"

using namespace g2d;

namespace {

// Exposes the cache so tests can tell what was remembered.
class ProbeFileUtils : public GxFileUtilsLinux {
public:
    // Reads the protected path cache so a test can count what a lookup stored.
    size_t cacheSize() const { return m_fullPathCache.size(); }
};

class FileUtils : public ::testing::Test {
protected:
    void SetUp() override {
        // The later expectations show relative names resolving under this folder; the purge then
        // drops any shared instance an earlier test may have left.
        setenv("VY_RESOURCE_DIR", root.path().c_str(), 1);
        GxFileUtils::purgeFileUtils();
        GxPoolManager::sharedPoolManager()->push();
        // Each file holds its own name as its bytes so a read can be matched to its file;
        // empty.bin is left with zero bytes.
        for (const char* f : {"resources/a.png", "a.png", "only.png", "resources/fonts/f.fnt", "hd/x.png",
                              "resources/x.png", "sub/hd/y.png", "logo-hd.png", "empty.bin"})
            put(f, std::string(f) == "empty.bin" ? "" : f);
        // A directory whose name looks like a file, so the reading test can show that only regular
        // files are read.
        mkdir(root.file("folder.png").c_str(), 0755);
    }
    // Undoes SetUp in reverse order, so no pool, shared instance or environment setting leaks into
    // the next test.
    void TearDown() override {
        GxPoolManager::sharedPoolManager()->pop();
        GxFileUtils::purgeFileUtils();
        unsetenv("VY_RESOURCE_DIR");
    }
    void put(const std::string& name, const std::string& data) {
        std::string path = root.file(name);
        // Creates each parent folder, one prefix at a time: "resources/fonts/f.fnt" makes
        // root/resources, then root/resources/fonts. A folder that already exists makes mkdir
        // fail, and that result is ignored.
        for (size_t i = root.path().size() + 1; i < path.size(); ++i)
            if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
        ASSERT_TRUE(vytest::writeFile(path, data.data(), data.size()));
    }
    std::string at(const std::string& name) { return root.file(name); }

    vytest::TempDir root;
};

TEST_F(FileUtils, SearchPathAndResolutionListsAreNormalised) {
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    // Before any setup both lists hold a single empty entry, which stands for the name itself.
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), std::vector<std::string>{""});
    fu->setSearchPaths({"a", "/abs/b"});
    // Each entry gains a trailing slash and the empty entry is added last. When it is already
    // given, as in the next call, it is not doubled.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"a/", "/abs/b/", ""}));
    fu->setSearchPaths({"resources", ""});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"resources/", ""}));
    fu->addSearchPath("extra");
    EXPECT_EQ(fu->getSearchPaths().back(), "extra/");
    fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    fu->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/"}));
    fu->addSearchResolutionsOrder("sd");
    // Unlike the setter, adding a resolution folder appends it exactly as given, with no slash.
    EXPECT_EQ(fu->getSearchResolutionsOrder().back(), "sd");
}

TEST_F(FileUtils, NamesResolveOverSearchPathsThenResolutionOrders) {
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    fu->setSearchPaths({"resources", ""});
    fu->setSearchResolutionsOrder({"hd"});
    struct Case { const char* name; std::string path; } cases[] = {
        {"a.png", at("resources/a.png")},       // the "resources" folder wins over the root
        {"only.png", at("only.png")},
        {"fonts/f.fnt", at("resources/fonts/f.fnt")},
        {"x.png", at("resources/x.png")},       // search path is the outer loop
        {"sub/y.png", at("sub/hd/y.png")},      // resolution folder after the name's own folder
        {"nope.png", "nope.png"},
        {"/abs/missing.png", "/abs/missing.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(fu->fullPathForFilename(c.name), c.path) << c.name;
    EXPECT_TRUE(fu->isAbsolutePath("/x"));
    EXPECT_FALSE(fu->isAbsolutePath("x/"));
}

TEST_F(FileUtils, TheCacheIsKeyedByTheRequestedNameAndHoldsOnlyHits) {
    // A separate instance, not the shared one, so init() must be called before use.
    ProbeFileUtils fu;
    fu.init();
    fu.setSearchPaths({"resources", ""});
    EXPECT_EQ(fu.fullPathForFilename("a.png"), at("resources/a.png"));
    EXPECT_EQ(fu.cacheSize(), 1u);
    fu.fullPathForFilename(at("only.png").c_str());  // absolute: never cached
    fu.fullPathForFilename("later.png");             // miss: never cached
    EXPECT_EQ(fu.cacheSize(), 1u);
    put("later.png", "now here");
    EXPECT_EQ(fu.fullPathForFilename("later.png"), at("later.png"));  // searched again

    fu.setSearchPaths({""});
    // The cached hit wins over the new search paths until the cache is purged.
    EXPECT_EQ(fu.fullPathForFilename("a.png"), at("resources/a.png"));  // still the cached path
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.fullPathForFilename("a.png"), at("a.png"));
}

TEST_F(FileUtils, LookupDictionaryRenamesAndRelativeFiles) {
    put("lookup.plist",
        "<plist><dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
        "<key>filenames</key><dict><key>logo.png</key><string>logo-hd.png</string>"
        "<key>blank.png</key><string></string></dict></dict></plist>");
    put("lookup2.plist",
        "<plist><dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
        "<key>filenames</key><dict><key>only.png</key><string>a.png</string></dict></dict></plist>");
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    EXPECT_EQ(std::string(fu->fullPathFromRelativeFile("logo.png", "dir/x.plist")), "dir/logo.png");
    fu->loadFilenameLookupDictionaryFromFile(at("lookup.plist").c_str());
    fu->loadFilenameLookupDictionaryFromFile(at("lookup2.plist").c_str());  // another version: ignored
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(fu->fullPathForFilename("logo.png"), at("logo-hd.png"));
    EXPECT_EQ(fu->fullPathForFilename("only.png"), at("only.png"));
    EXPECT_EQ(fu->getNewFilename("blank.png"), "blank.png");  // an empty rename is no rename
    EXPECT_EQ(fu->fullPathForFilename("missing-logo"), "missing-logo");
    EXPECT_EQ(std::string(fu->fullPathFromRelativeFile("b.png", "dir/x.plist")), "dir/b.png");
    EXPECT_EQ(std::string(fu->fullPathFromRelativeFile("b.png", "x.plist")), "b.png");
    // The rename also applies here, so logo.png becomes logo-hd.png inside /d/e/.
    EXPECT_EQ(std::string(fu->fullPathFromRelativeFile("logo.png", "/d/e/x")), "/d/e/logo-hd.png");
    // The hit is cached under the requested name and outlives the rename until a purge.
    fu->setFilenameLookupDictionary(nullptr);
    EXPECT_EQ(fu->getNewFilename("logo.png"), "logo.png");
    EXPECT_EQ(fu->fullPathForFilename("logo.png"), at("logo-hd.png"));
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("logo.png"), "logo.png");
}

TEST_F(FileUtils, GetFileDataReadsRegularFilesOnly) {
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    // The size is preset to a nonzero value so each check proves the call overwrote it.
    unsigned long size = 77;
    unsigned char* data = fu->getFileData("only.png", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "only.png");
    // The returned buffer belongs to the caller and is freed with delete[].
    delete[] data;

    size = 77;
    data = fu->getFileData("empty.bin", "rb", &size);
    // An empty file still yields a buffer, but with size 0.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;

    // A missing name, a directory, a device file and the empty name all give null and set the size
    // to 0.
    struct Case { std::string name; } missing[] = {{"missing.bin"}, {at("folder.png")}, {"/dev/zero"}, {""}};
    for (const auto& c : missing) {
        size = 77;
        EXPECT_EQ(fu->getFileData(c.name.c_str(), "rb", &size), nullptr) << c.name;
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(FileUtils, ExistenceAndTheWritableFolder) {
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    EXPECT_FALSE(fu->isFileExist(""));
    EXPECT_TRUE(fu->isFileExist(at("only.png")));
    EXPECT_TRUE(fu->isFileExist("resources/a.png"));
    EXPECT_FALSE(fu->isFileExist("only.png"));  // a bare relative name is never looked up
    EXPECT_FALSE(fu->isFileExist("resources/none.png"));
    const char* cache = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(fu->getWritablePath(), std::string(cache) + "/vyrdan-annals/");
    struct stat st;
    EXPECT_EQ(stat(fu->getWritablePath().c_str(), &st), 0);
    EXPECT_TRUE(fu->isPopupNotify());
    // The flag is held by the shared instance, and it is set back to true so later tests see the
    // default.
    fu->setPopupNotify(false);
    EXPECT_FALSE(GxFileUtils::sharedFileUtils()->isPopupNotify());
    fu->setPopupNotify(true);
}

TEST_F(FileUtils, PropertyListsBecomeDictionariesOfStringsAndArrays) {
    put("p.plist",
        "<plist><dict><key>yes</key><true/><key>n</key><integer>12</integer><key>r</key><real>0.5</real>"
        "<key>blob</key><data>AA==</data><key>list</key><array><string>a</string><dict/><false/></array>"
        "</dict></plist>");
    put("arr.plist", "<plist><array><string>x</string><integer>3</integer></array></plist>");
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    // The ".." segment is accepted, so the path resolves to the root's p.plist.
    GxDictionary* d = fu->createGxDictionaryWithContentsOfFile("resources/../p.plist");
    ASSERT_NE(d, nullptr);
    // A create call hands the caller the only reference, which the test releases.
    EXPECT_EQ(d->retainCount(), 1u);
    EXPECT_EQ(d->count(), 4u);  // the data item is left out
    // Scalars become strings: true is "1", and integers and reals keep their text.
    EXPECT_STREQ(d->valueForKey(std::string("yes"))->getCString(), "1");
    EXPECT_STREQ(d->valueForKey(std::string("n"))->getCString(), "12");
    EXPECT_STREQ(d->valueForKey(std::string("r"))->getCString(), "0.5");
    EXPECT_EQ(d->objectForKey(std::string("blob")), nullptr);
    GxArray* list = dynamic_cast<GxArray*>(d->objectForKey(std::string("list")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_NE(dynamic_cast<GxDictionary*>(list->objectAtIndex(1)), nullptr);
    EXPECT_STREQ(static_cast<GxString*>(list->objectAtIndex(2))->getCString(), "0");
    d->release();

    GxArray* a = fu->createGxArrayWithContentsOfFile(at("arr.plist"));
    EXPECT_EQ(a->count(), 2u);
    a->release();
    // Missing, malformed or of the other kind: an empty container, never null.
    put("bad.plist", "<plist><dict><key>x</key></dict>");
    // arr.plist is a valid list but holds an array, so asking for a dictionary gives an empty one.
    for (const char* name : {"missing.plist", "bad.plist", "arr.plist"}) {
        GxDictionary* empty = fu->createGxDictionaryWithContentsOfFile(name);
        ASSERT_NE(empty, nullptr) << name;
        EXPECT_EQ(empty->count(), 0u) << name;
        empty->release();
    }
    GxArray* empty = fu->createGxArrayWithContentsOfFile("p.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    empty->release();
}

TEST(FileUtilsTypeInfo, ClassIdentifierIsTheHashOfTheTypeName) {
    uint32_t h = 0;
    // Starting from 0, each byte of the type name, uppercased, is folded in: h = h * 16777619,
    // then xor with the byte.
    for (const char* p = typeid(GxFileUtils).name(); *p; ++p) h = (h * 16777619u) ^ (uint32_t(std::toupper(*p)) & 0xFF);
    // This is the mangled name that GCC and Clang return from typeid, so the expected hash depends
    // on that ABI.
    EXPECT_STREQ(typeid(GxFileUtils).name(), "N3g2d11GxFileUtilsE");
    EXPECT_EQ(h, 3530140095u);
    TypeInfo* info = GxFileUtils::sharedFileUtils();
    EXPECT_EQ(info->getClassTypeInfo(), 3530140095u);
    // A plain TEST has no fixture teardown, so the shared instance is purged here.
    GxFileUtils::purgeFileUtils();
}

}  // namespace
