#include "../../core/core_test_files.h"
#include "core/pack/pack_scene_files.h"
#include "core/pack/pack_scene_scripts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Result {
    int status;
    std::string out, err;
};

class VelmPack : public testing::Test {
protected:
    coretest::TempDir dir;

    // Runs the tool in the scratch directory with the arguments (each quoted).
    Result Run(const std::vector<std::string>& args)
    {
        std::string command = "cd '" + dir.path() + "' && '" VELM_BINARY_DIR "/tools/velm-pack'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >out.bin 2>err.txt";
        int status = std::system(command.c_str());
        Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, coretest::ReadFile(dir / "out.bin"),
                 coretest::ReadFile(dir / "err.txt")};
        std::remove((dir / "out.bin").c_str());
        std::remove((dir / "err.txt").c_str());
        return r;
    }
    std::string Make(const std::string& name, const std::string& bytes)
    {
        coretest::WriteFile(dir / name, bytes);
        return name;
    }
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.path().c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".tmp") != std::string::npos) names.push_back(e->d_name);
        closedir(d);
        return names;
    }
};

std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

}  // namespace

TEST_F(VelmPack, FilePacksReadBackByteForByte)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Face_001.BIK", AllBytes() + AllBytes()}, {"empty.dds", ""}, {"abc", "x"}, {"Sprite.dds", "12345"}};
    std::vector<std::string> args = {"files", "scene.pvd"};
    for (auto& f : files) args.push_back(Make(f.first, f.second));
    Result built = Run(args);
    ASSERT_EQ(built.status, 0) << built.err;

    EXPECT_EQ(Run({"list", "scene.pvd"}).out, "name\tbytes\nFace_001.BIK\t512\nempty.dds\t0\nabc\t1\nSprite.dds\t5\n");
    for (auto& f : files) {
        Result r = Run({"extract", "scene.pvd", "sub\\" + f.first});
        EXPECT_EQ(r.status, 0) << f.first;
        EXPECT_EQ(r.out, f.second) << f.first;
    }
    EXPECT_EQ(Run({"extract", "scene.pvd", "FACE_001.bik"}).out, files[0].second);
    EXPECT_NE(Run({"extract", "scene.pvd", "missing"}).status, 0);

    // The engine's reader sees the same files.
    QPackSceneFiles pack;
    ASSERT_EQ(pack.Load((dir / "scene.pvd").c_str()), 1);
    ASSERT_EQ(pack.dwNumFiles, 4u);
    for (auto& f : files) {
        const BYTE* p = pack.GetMemPtr4File(f.first.c_str());
        ASSERT_NE(p, nullptr) << f.first;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), pack.GetSize4File(p)), f.second) << f.first;
    }
}

TEST_F(VelmPack, ScriptPacksHoldTheLinesWithoutTheirEnds)
{
    const std::string longest(1024, 'L');
    Make("Scene.scc", "&Cells\r\n{\r\n\r\n}\r\n");
    Make("cell.txt", "PlayAVI(3);\n" + longest + "\nlast without end");
    Make("empty.txt", "");
    Result built = Run({"scripts", "scene.psc", "Scene.scc", "cell.txt", "empty.txt"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(Run({"list", "scene.psc"}).out, "name\tlines\nScene.scc\t4\ncell.txt\t3\nempty.txt\t0\n");
    EXPECT_EQ(Run({"extract", "scene.psc", "SCENE.SCC"}).out, "&Cells\n{\n\n}");
    EXPECT_EQ(Run({"extract", "scene.psc", "cell.txt"}).out, "PlayAVI(3);\n" + longest + "\nlast without end");
    EXPECT_EQ(Run({"extract", "scene.psc", "empty.txt"}).out, "");

    QPackSceneScripts pack;
    ASSERT_EQ(pack.Load((dir / "scene.psc").c_str()), 1);
    QPackScriptLinesArrrayClass* lines = pack.GetLines4File("Cell.TXT");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->Size(), 3);
    EXPECT_EQ(std::string(lines->GetElem(1)->Text), longest);
    EXPECT_EQ(lines->GetElem(1)->Length, 1024u);
}

TEST_F(VelmPack, ErrorsLeaveNoPackBehind)
{
    Make("ok.txt", "fine\n");
    Make(std::string(128, 'n'), "x");
    Make("long.txt", "short\n" + std::string(1025, 'x') + "\n");
    std::vector<std::string> many = {"files", "many.pvd"};
    for (int i = 0; i < 2001; ++i) many.push_back("ok.txt");
    std::vector<std::string> manyTexts = {"scripts", "many.psc"};
    for (int i = 0; i < 1001; ++i) manyTexts.push_back("ok.txt");

    struct Case { std::vector<std::string> args; std::string out; std::string message; };
    const Case cases[] = {
        {{"files", "a.pvd", "ok.txt", "missing.bin"}, "a.pvd", "missing.bin: cannot read"},
        {{"files", "a.pvd", std::string(128, 'n')}, "a.pvd", "longer than 127 characters"},
        {{"scripts", "a.psc", "ok.txt", "long.txt"}, "a.psc", "long.txt: line 2 is longer than 1024 characters"},
        {many, "many.pvd", "too many entries: 2001 > 2000"},
        {manyTexts, "many.psc", "too many entries: 1001 > 1000"},
        {{"files", "a.pvd"}, "a.pvd", "usage"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(coretest::Exists(dir / c.out)) << c.message;
    }
    // A failed build keeps the pack that was there.
    Make("old.pvd", "previous");
    EXPECT_NE(Run({"files", "old.pvd", "missing"}).status, 0);
    EXPECT_EQ(coretest::ReadFile(dir / "old.pvd"), "previous");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});

    // Packs that cannot be read: a missing file is told from a file of the wrong kind.
    Make("ok.psc", "junk");
    struct Unreadable { const char* pack; const char* message; };
    const Unreadable unreadable[] = {
        {"missing.pvd", "missing.pvd: No such file or directory"},
        {"old.pvd", "old.pvd: not a file pack"},
        {"ok.psc", "ok.psc: not a script pack"},
    };
    for (const Unreadable& u : unreadable) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list", u.pack}, std::vector<std::string>{"extract", u.pack, "x"}}) {
            Result r = Run(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << u.pack;
            EXPECT_NE(r.err.find(u.message), std::string::npos) << r.err;
        }
    }
}
