// velm-dsd: writes the frame-sequence files ".dsd" and ".ddd" for tests and the demo game,
// and describes them.
//
//   velm-dsd OUT.dsd|OUT.ddd [--reverse] [--share] IMAGE...   one frame per image, in order
//   velm-dsd info FILE                                        the frame table
//
// The images are stored unchanged after the table. --reverse stores them last frame first
// (the table still lists them in frame order); --share stores identical images once, every
// frame that shows one pointing at the same bytes. The file is written beside its name and
// renamed over it, so a failure leaves no half-written file.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kUsage =
    "usage: velm-dsd OUT.dsd|OUT.ddd [--reverse] [--share] IMAGE...\n"
    "       velm-dsd info FILE\n"
    "Writes a frame-sequence file of one frame per image, in order, or lists a file's frames.\n"
    "  --reverse   store the images last frame first (the table keeps frame order)\n"
    "  --share     store identical images once\n";

// Returns the exit code 1, so that callers can report and leave in one statement; Usage does the
// same with 2.
int Error(const std::string& message)
{
    std::fprintf(stderr, "velm-dsd: error: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message)
{
    std::fprintf(stderr, "velm-dsd: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// An empty file is a success with no bytes, so the callers apply their own minimum. On failure the
// error text is set.
bool ReadWhole(const std::string& path, Bytes& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    // Stream buffer iterators copy every byte as it is, without skipping white space as formatted
    // reading would.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The copy stops in the same way at the end of the file and at a read error; bad() tells them
    // apart.
    if (in.bad()) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

// Overwrites four bytes that must already exist, lowest first, so the caller sizes the buffer
// beforehand.
void Put32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The caller makes sure that four bytes are there. Each byte is widened before its shift, so a
// high top byte does not reach the sign bit of an int.
std::uint32_t Get32(const Bytes& in, std::size_t at)
{
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}

// The ending must be given in lower case, because only the text is lowered.
bool EndsWithNoCase(const std::string& text, const char* end)
{
    std::size_t n = std::strlen(end);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[text.size() - n + i]) != end[i]) return false;
    return true;
}

int Info(const std::string& path)
{
    Bytes file;
    std::string error;
    if (!ReadWhole(path, file, error)) return Error(error);
    if (file.size() < 4) return Error(path + ": shorter than the frame count");
    std::uint64_t count = Get32(file, 0);
    if (count == 0) return Error(path + ": no frames");
    // Computed in 64 bits, so a huge count cannot wrap round and pass. Three frames need 28 bytes;
    // once this holds, every table read below stays inside the file.
    if (4 + 8 * count > file.size())
        return Error(path + ": the table of " + std::to_string(count) + " frames is longer than the file");
    std::printf("%s: %llu frames, %zu bytes\n", path.c_str(), (unsigned long long)count, file.size());
    bool bad = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Entries are pairs of offset and size after the 4-byte count: frame 2 has its offset at
        // byte 20 and its size at 24.
        std::uint32_t offset = Get32(file, std::size_t(4 + 8 * i)), size = Get32(file, std::size_t(8 + 8 * i));
        // Widened so that an offset near 4 GB plus a size does not wrap to a small number.
        bool past = std::uint64_t(offset) + size > file.size();
        bad = bad || past;
        std::printf("frame %llu: offset %u, size %u%s\n", (unsigned long long)i, offset, size,
                    past ? " (past the end of the file)" : "");
    }
    // Reported only after the loop, so the listing is complete even when a frame is bad.
    return bad ? Error(path + ": a frame lies past the end of the file") : 0;
}

// Builds the whole file in memory: a zeroed table, then the images, then the table entries once
// the offsets are known. All images are read and checked before anything is created on disk.
int Write(const std::string& out, bool reverse, bool share, const std::vector<std::string>& inputs)
{
    if (inputs.empty()) return Usage("no images given");
    // Keeps the table itself, 4 + 8n bytes, within what a 32-bit offset can address: at most
    // 536870911 images.
    if (inputs.size() > (0xFFFFFFFFull - 4) / 8) return Error("too many images");
    std::vector<Bytes> images(inputs.size());
    std::string error;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!ReadWhole(inputs[i], images[i], error)) return Error(error);
        if (images[i].empty()) return Error(inputs[i] + ": empty");
    }
    std::size_t n = images.size();
    Bytes file(4 + 8 * n, 0);
    Put32(file, 0, std::uint32_t(n));
    std::vector<std::uint32_t> offsets(n, 0);
    // Marks frames whose own bytes are in the file. A frame that shares another's bytes stays
    // unmarked, so later searches find the one that was really stored.
    std::vector<bool> stored(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        // With images A, B, A of 100 bytes each and both options, the order is 2, 1, 0: frame 2 is
        // stored at 28, frame 1 at 128, and frame 0 reuses 28, for a file of 228 bytes.
        std::size_t i = reverse ? n - 1 - k : k;
        if (share) {
            // The value n stands for "not found" and also ends the search at the first match.
            std::size_t same = n;
            for (std::size_t j = 0; j < n && same == n; ++j)
                if (stored[j] && images[j] == images[i]) same = j;
            if (same != n) {
                offsets[i] = offsets[same];
                continue;
            }
        }
        // Limits the end of each image, not just its start, so both offset and size fit their
        // 32-bit fields.
        if (file.size() + images[i].size() > 0xFFFFFFFFull) return Error("the frames do not fit in 4 GB");
        offsets[i] = std::uint32_t(file.size());
        stored[i] = true;
        file.insert(file.end(), images[i].begin(), images[i].end());
    }
    for (std::size_t i = 0; i < n; ++i) {
        Put32(file, 4 + 8 * i, offsets[i]);
        Put32(file, 8 + 8 * i, std::uint32_t(images[i].size()));
    }

    // The process id keeps simultaneous runs from sharing a temporary file, and the same directory
    // lets the rename replace the target in one step.
    std::string temp = out + ".tmp-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Error(temp + ": cannot create: " + std::strerror(errno));
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
        // Saved first, because the removal may change errno before the message is made.
        int e = errno;
        std::remove(temp.c_str());
        return Error(out + ": cannot write: " + std::strerror(e));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("nothing to do: name the file to write and its images, or use info FILE to list one");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0].rfind("--", 0) == 0)
        return Usage("the file to write comes first, before the options (" + args[0] + ")");
    // Tested before the extension check, which would otherwise refuse the word as an output name.
    if (args[0] == "info") {
        if (args.size() != 2) return Usage("info takes one file");
        return Info(args[1]);
    }
    const std::string& out = args[0];
    // Also protects the inputs: if the output name is forgotten, the first image, say a.png, is
    // refused instead of being overwritten.
    if (!EndsWithNoCase(out, ".dsd") && !EndsWithNoCase(out, ".ddd"))
        return Usage(out + ": the output must end in .dsd or .ddd");
    bool reverse = false, share = false;
    std::vector<std::string> inputs;
    // Options may stand anywhere after the output name. The remaining arguments keep their order,
    // which becomes the frame order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--reverse")
            reverse = true;
        else if (args[i] == "--share")
            share = true;
        else if (args[i].rfind("--", 0) == 0)
            return Usage("unknown option " + args[i]);
        else
            inputs.push_back(args[i]);
    }
    return Write(out, reverse, share, inputs);
}
