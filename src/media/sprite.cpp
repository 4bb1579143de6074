#include "media/sprite.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/util/str_utils.h"
#include "platform/d3dx8/d3dx8.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void CopyName(char (&out)[300], const char* name)
{
    std::snprintf(out, sizeof out, "%s", name ? name : "");
}

}  // namespace

bool QSprite_NameHas(const char* name, const char* pattern)
{
    std::string lower = name ? name : "", wanted = pattern ? pattern : "";
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : wanted) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(wanted) != std::string::npos;
}

QSpriteClass::QSpriteClass(const char* fileName, D3DFORMAT format, int x, int y, int face, D3DCOLOR colorKey,
                           QPackSceneFiles* packFiles)
    : X(x), Y(y), Face(face), pPackFiles(packFiles)
{
    if (QSprite_NameHas(fileName, ".bik")) {
        CopyName(FileName, fileName);
        Format = format;
        ColorKey = colorKey;
        isLoadError = 0;
        return;
    }
    isLoadError = Init(fileName, format, colorKey) ? 0 : 1;
}

QSpriteClass::QSpriteClass(D3DFORMAT format, int x, int y, int face, QPackSceneFiles* packFiles)
    : X(x), Y(y), Face(face), Format(format), isLoadError(1), pPackFiles(packFiles)
{
}

QSpriteClass::~QSpriteClass() { QSpriteClass::Release(); }

void QSpriteClass::Release()
{
    if (SpriteTex) {
        SpriteTex->Release();
        SpriteTex = nullptr;
    }
}

void QSpriteClass::SetLoaded(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey, UINT width, UINT height)
{
    CopyName(FileName, fileName);
    ColorKey = colorKey;
    Width = WORD(width);
    Height = WORD(height);
    Format = format;
    SrcRect = RECT{0, 0, LONG(Width), LONG(Height)};
    DestRect = RECT{X, Y, X + LONG(Width), Y + LONG(Height)};
}

int QSpriteClass::Init(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey)
{
    Release();
    isHide = 1;
    FileName[0] = 0;
    D3DXIMAGE_INFO info{};
    HRESULT hr;
    if (pPackFiles) {
        const BYTE* data = pPackFiles->GetMemPtr4File(fileName);
        if (!data) {
            WriteLog("QSpriteClass::Init(): Error!: [PACKED] GetMemPtr4File(%s)==NULL!\n", fileName);
            return 0;
        }
        const DWORD size = pPackFiles->GetSize4File(data);
        if (!size) {
            WriteLog("QSpriteClass::Init(): Error!: [PACKED] GetSize4File(%s)==0!\n", fileName);
            return 0;
        }
        hr = D3DXCreateTextureFromFileInMemoryEx(Glb::g_d3d_device, data, size, 0, 0, 1, 0, format, D3DPOOL_MANAGED,
                                                 D3DX_FILTER_NONE, D3DX_FILTER_NONE, colorKey, &info, nullptr,
                                                 &SpriteTex);
        if (FAILED(hr)) {
            WriteLog("QSpriteClass::Init(): Error [PACKED] D3DXCreateTextureFromFileInMemoryExfor SpriteTex(%s)\n",
                     fileName);
            SpriteTex = nullptr;
            return 0;
        }
    } else {
        hr = D3DXCreateTextureFromFileExA(Glb::g_d3d_device, fileName, 0, 0, 1, 0, format, D3DPOOL_MANAGED,
                                          D3DX_FILTER_NONE, D3DX_FILTER_NONE, colorKey, &info, nullptr, &SpriteTex);
        if (FAILED(hr)) {
            WriteLog("QSpriteClass::Init(): Error D3DXCreateTextureFromFileEx for SpriteTex(%s)\n", fileName);
            SpriteTex = nullptr;
            return 0;
        }
    }
    SetLoaded(fileName, format, colorKey, info.Width, info.Height);
    return 1;
}

int QSpriteClass::Init4BINK(const char* fileName, D3DFORMAT format, D3DCOLOR colorKey)
{
    Release();
    isHide = 1;
    CopyName(FileName, fileName);
    Format = format;
    ColorKey = colorKey;
    return 1;
}

int QSpriteClass::Draw(IDirect3DTexture8* destination, DWORD filter)
{
    if (isHide) return 0;
    // A video sprite has no picture of its own: nothing to copy.
    if (!destination || !SpriteTex) return -1;
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* source = nullptr;
    HRESULT hr = destination->GetSurfaceLevel(0, &target);
    if (SUCCEEDED(hr)) hr = SpriteTex->GetSurfaceLevel(0, &source);
    if (SUCCEEDED(hr)) hr = D3DXLoadSurfaceFromSurface(target, nullptr, &DestRect, source, nullptr, &SrcRect, filter, 0);
    if (hr != 0) WriteLog("QSpriteClass::Draw(): Error D3DXLoadSurfaceFromSurface()=%d\n", int(hr));
    if (source) source->Release();
    if (target) target->Release();
    return int(hr);
}

QActiveSpriteClass::~QActiveSpriteClass() { QActiveSpriteClass::Release(); }

void QActiveSpriteClass::Release()
{
    if (ActiveSpriteTex) {
        ActiveSpriteTex->Release();
        ActiveSpriteTex = nullptr;
    }
    QSpriteClass::Release();
}

// The section readers.

namespace {

constexpr int kStatementLength = 1000;
constexpr D3DCOLOR kSpriteColorKey = 0xFF000000;

int FaceByName(const std::string& name)
{
    static const struct {
        const char* name;
        int face;
    } faces[] = {{"LEFTT", 3}, {"RIGHT", 1}, {"DOWNN", 4}, {"UPPPP", 5}, {"BACKK", 2}, {"FRONT", 0}};
    for (const auto& f : faces)
        if (QStr_CmpNoCase(name.c_str(), f.name) == 0) return f.face;
    return 0;
}

// The arguments between the first '(' and the first ')': `count` of them split at the
// first commas, the last taking the rest. False (logged) when the statement has no such
// brackets or too few commas.
bool SplitArgs(const char* reader, const std::string& statement, int count, std::string* args)
{
    const std::size_t open = statement.find('(');
    const std::size_t close = open == std::string::npos ? std::string::npos : statement.find(')', open);
    std::string inside = close == std::string::npos ? std::string() : statement.substr(open + 1, close - open - 1);
    for (int i = 0; i < count - 1 && close != std::string::npos; ++i) {
        const std::size_t comma = inside.find(',');
        if (comma == std::string::npos) break;
        args[i] = inside.substr(0, comma);
        inside.erase(0, comma + 1);
        if (i == count - 2) {
            args[count - 1] = inside;
            return true;
        }
    }
    WriteLog("%s: Error! statement(%s) is not of the form N=Kind(...) with %d arguments, skipped!\n", reader,
             statement.c_str(), count);
    return false;
}

// The section's opening line is passed over; then its statements up to the closing one.
template <class Use>
void ReadSection(QTextHandle handle, Use use)
{
    if (!QPackScriptLinesArrrayClass::feof_(handle)) {
        char brace[kStatementLength + 5];
        brace[0] = 0;
        QPackScriptLinesArrrayClass::fgets_(brace, kStatementLength, handle);
    }
    static QStatementText statement;
    while (QStr_ReadStatement(handle, statement, kStatementLength)) {
        char* text = statement.Text;
        QStr_DelNewLines(text);
        QStr_CutComment(text);
        QStr_DelSpaces(text);
        if (text[0] == '}') break;
        use(std::string(text));
    }
}

}  // namespace

int QSpriteArrayClass::CreateFromFile(QTextHandle handle, QPackSceneFiles* videoPack, QPackSceneFiles* picturePack)
{
    const char* reader = "QSpriteArrayClass::CreateFromFile()";
    ReadSection(handle, [&](const std::string& statement) {
        const bool picture = QStr_Find(statement.c_str(), "=Sprite") != -1;
        if (!picture && QStr_Find(statement.c_str(), "=AlphaBINKSprite") == -1) return;
        std::string args[4];
        if (!SplitArgs(reader, statement, 4, args)) return;
        const int x = std::atoi(args[1].c_str()), y = std::atoi(args[2].c_str()), face = FaceByName(args[3]);
        QSpriteClass* sprite;
        if (picture) {
            QPackSceneFiles* pack = picturePack && picturePack->dwNumFiles >= 1 ? picturePack : nullptr;
            sprite = new QSpriteClass(args[0].c_str(), D3DFMT_A8R8G8B8, x, y, face, kSpriteColorKey, pack);
        } else {
            sprite = new QAlphaBINKSpriteClass(args[0].c_str(), D3DFMT_A8R8G8B8, x, y, face, kSpriteColorKey,
                                               videoPack);
        }
        if (sprite->isLoadError) {
            delete sprite;
            return;
        }
        Add(sprite);
    });
    return 1;
}

int QSpriteArrayClass::CreateActiveFromFile(QTextHandle handle, QPackSceneFiles* videoPack)
{
    const char* reader = "QSpriteArrayClass::CreateActiveFromFile()";
    ReadSection(handle, [&](const std::string& statement) {
        if (QStr_Find(statement.c_str(), "=ActiveSprite") == -1) return;
        std::string args[5];
        if (!SplitArgs(reader, statement, 5, args)) return;
        auto* sprite = new QActiveSpriteClass(args[0].c_str(), args[1].c_str(), D3DFMT_A8R8G8B8,
                                              std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                                              FaceByName(args[4]), kSpriteColorKey, videoPack);
        if (sprite->isLoadError) {
            delete sprite;
            return;
        }
        Add(sprite);
    });
    return 1;
}
