// Programs as clipboard items and drag data.

#include "basenode.h"
#include "cfile.h"
#include "filetree.h"
#include "internalparameters.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "programexchange.h"
#include "programfactory.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

namespace
{
constexpr int32_t kModeExchange = 3;

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string decimal(int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// The number at the start of a program line; -1 when there is none.
int32_t leadingNumber(const std::string& line)
{
    int32_t number = -1;
    const auto result = std::from_chars(line.data(), line.data() + line.size(), number);
    return result.ec == std::errc() ? number : -1;
}

// A header's fields split at spaces, double quotes grouping and a backslash escaping.
std::vector<std::string> headerFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool open = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size())
        {
            field += line[++i];
            open = true;
        }
        else if (c == '"')
        {
            quoted = !quoted;
            open = true;
        }
        else if (c == ' ' && !quoted)
        {
            if (open)
                fields.push_back(field);
            field.clear();
            open = false;
        }
        else
        {
            field += c;
            open = true;
        }
    }
    if (open)
        fields.push_back(field);
    return fields;
}

uint32_t newClipboardIdentity()
{
    std::random_device source;
    return static_cast<uint32_t>(source());
}
} // namespace

std::string PlugIn::getCopyHeader(int64_t tag)
{
    if (clipboardIdentity == 0)
        clipboardIdentity = newClipboardIdentity() | 1u;
    char hex[16];
    const auto result = std::to_chars(hex, hex + sizeof hex, clipboardIdentity, 16);
    return std::string(kPlugInPreferenceDomain) + " " + std::string(hex, result.ptr) + " " + decimal(tag);
}

std::string PlugIn::getCopyEntry(int64_t, int32_t number)
{
    ParameterHandler* program = getProgramWithNumber(number);
    return decimal(number) + "\t" + (program ? program->getName() : std::string());
}

std::string PlugIn::copiedProgramsText(int64_t tag, const std::vector<int32_t>& list)
{
    std::string text = getCopyHeader(tag);
    for (int32_t number : list)
    {
        text += '\n';
        text += getCopyEntry(tag, number);
    }
    return text;
}

bool PlugIn::DataToTempFile(const std::string& name, const void* data, size_t length, std::string& path)
{
    path = Clipboard::writeTemporaryFile(name, data, length);
    return !path.empty();
}

bool PlugIn::copyToClipboard(int32_t, int64_t tag, const std::vector<int32_t>& list, Clipboard& board,
                             int32_t)
{
    const std::vector<int32_t> numbers = programsInBank(list);
    const std::string text = copiedProgramsText(tag, numbers);
    board.clear();
    PresetCodec* codec = folderScanThread ? folderScanThread->getDefaultPresetCodec() : nullptr;
    int32_t item = 0;
    for (int32_t number : numbers)
    {
        ParameterHandler* program = getProgramWithNumber(number);
        uint64_t size = 0;
        CodecBase::Buffer data = codec && program ? codec->code(program, size) : nullptr;
        // Items stay numbered like the text's lines so that an exchange finds each source:
        // after a program that gave no file, none follows.
        if (!data || size == 0 ||
            !board.addDataAsTempFile(item, program->getName() + "." + codec->getDefaultExtension(),
                                     data.get(), static_cast<size_t>(size)))
            break;
        ++item;
    }
    board.addText(0, text.c_str());
    return true;
}

bool PlugIn::decodeItem(Clipboard& board, int32_t index, ParameterHandler* program, bool firstLineOnly)
{
    if (!folderScanThread)
        return false;
    if (board.containsFlavor(index, "FILE"))
    {
        FileRef reference;
        const std::string path = board.getItemFilePath(index);
        if (path.empty() || MakeFileRef(path, reference) != 0)
            return false;
        CFile file(&reference);
        return folderScanThread->decode(program, &reference, file.getName(true)) != 0;
    }
    if (!board.containsFlavor(index, "TEXT"))
        return false;
    std::string text = board.getItemAsText(index);
    if (firstLineOnly)
        text = text.substr(0, text.find('\n'));
    if (text.empty())
        return false;
    const std::lock_guard<std::recursive_mutex> lock(folderScanThread->getTreeMutex());
    auto* node = dynamic_cast<BaseNode*>(folderScanThread->findDescendantByName(text));
    return node && node->decode(program) != 0;
}

bool PlugIn::pasteItems(int64_t tag, std::vector<int32_t>& list, Clipboard& board, int32_t mode,
                        bool firstLineOnly)
{
    const int32_t count = board.getItemCount();
    std::vector<int32_t> targets = programsInBank(list);
    if (targets.empty())
        targets = {curProgram};
    if (count <= 0)
        return false;

    std::vector<int32_t> sources;
    bool exchange = false;
    if (mode == kModeExchange)
    {
        const std::vector<std::string> lines = splitLines(board.getItemAsText(0));
        if (!lines.empty() && lines.front() == getCopyHeader(tag))
        {
            exchange = true;
            for (size_t k = 1; k < lines.size(); ++k)
                sources.push_back(leadingNumber(lines[k]));
        }
        else if (!board.containsFlavor("FILE") && !board.containsFlavor("HEX"))
            return false;
    }

    // Every item is decoded into a scratch program first, so that nothing changes before
    // the items are known to be good.
    struct Decoded
    {
        int32_t item;
        int32_t target;
        std::unique_ptr<ParameterHandler> program;
    };
    std::vector<Decoded> decoded;
    size_t next = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (next == targets.size())
            targets.push_back(targets.back() + 1);
        const int32_t target = targets[next];
        ParameterHandler* current = getProgramWithNumber(target);
        if (target >= numPrograms || !current)
            break;
        std::unique_ptr<ParameterHandler> scratch(createProgram());
        if (!scratch)
            return false;
        *scratch = *current;
        if (!decodeItem(board, i, scratch.get(), firstLineOnly))
            continue;
        decoded.push_back({i, target, std::move(scratch)});
        ++next;
    }
    if (decoded.empty())
        return false;

    // In an exchange the targets' old contents go where their programs came from.
    std::vector<std::pair<int32_t, int32_t>> returns;
    std::map<int32_t, std::unique_ptr<ParameterHandler>> old;
    if (exchange)
    {
        std::vector<int32_t> from;
        std::vector<int32_t> to;
        for (const Decoded& entry : decoded)
            if (entry.item < static_cast<int32_t>(sources.size()))
            {
                from.push_back(sources[static_cast<size_t>(entry.item)]);
                to.push_back(entry.target);
            }
        returns = planProgramExchange(from, to, numPrograms).returns;
        for (const auto& [displaced, freed] : returns)
        {
            old[displaced].reset(createProgram());
            *old[displaced] = *getProgramWithNumber(displaced);
        }
    }
    std::vector<int32_t> written;
    for (const Decoded& entry : decoded)
    {
        *getProgramWithNumber(entry.target) = *entry.program;
        written.push_back(entry.target);
    }
    for (const auto& [displaced, freed] : returns)
    {
        *getProgramWithNumber(freed) = *old[displaced];
        written.push_back(freed);
    }
    list = written;
    valueListChanged(kInternalProgramList);
    return true;
}

bool PlugIn::pasteFromClipboard(int32_t, int64_t tag, std::vector<int32_t>& list, Clipboard& board,
                                int32_t mode)
{
    return pasteItems(tag, list, board, mode, false);
}

bool PlugIn::GetNewDragStartInfo(int32_t, int64_t tag, const int32_t* programs, int32_t count,
                                 std::unique_ptr<char[]>& files, std::unique_ptr<char[]>& text)
{
    files.reset();
    std::vector<int32_t> list;
    for (int32_t k = 0; programs && k < count; ++k)
        list.push_back(programs[k]);
    list = programsInBank(list);
    const std::string copied = copiedProgramsText(tag, list);
    text = std::make_unique<char[]>(copied.size() + 1);
    std::memcpy(text.get(), copied.c_str(), copied.size() + 1);

    PresetCodec* codec = folderScanThread ? folderScanThread->getDefaultPresetCodec() : nullptr;
    std::string paths;
    for (int32_t number : list)
    {
        ParameterHandler* program = getProgramWithNumber(number);
        uint64_t size = 0;
        CodecBase::Buffer data = codec && program ? codec->code(program, size) : nullptr;
        std::string path;
        if (!data || !DataToTempFile(program->getName() + "." + codec->getDefaultExtension(), data.get(),
                                     static_cast<size_t>(size), path))
            return true;
        paths += path;
        paths += '\0';
    }
    if (list.empty())
        return true;
    files = std::make_unique<char[]>(paths.size() + 1);
    std::memcpy(files.get(), paths.data(), paths.size());
    files[paths.size()] = 0;
    return true;
}

bool PlugIn::checkDrag(int32_t, int64_t tag, const std::vector<int32_t>&, Clipboard* drag, const char* text,
                       bool& sameInstance, int64_t& sourceTag, int32_t& mode)
{
    sameInstance = false;
    const int32_t count = drag ? drag->getItemCount() : 0;
    if ((drag && count == 0) || (!drag && !text))
        return false;
    if (!drag || text || drag->containsFlavor(0, "TEXT"))
    {
        const std::string given = text ? std::string(text) : drag->getItemAsText(0);
        const std::vector<std::string> lines = splitLines(given);
        if (!lines.empty())
        {
            if (lines.front() == getCopyHeader(tag))
            {
                sameInstance = true;
                sourceTag = tag;
                return true;
            }
            if (lines.front().find(kPlugInPreferenceDomain) != std::string::npos)
            {
                const std::vector<std::string> fields = headerFields(lines.front());
                char hex[16];
                const auto result = std::to_chars(hex, hex + sizeof hex, clipboardIdentity, 16);
                sameInstance =
                    fields.size() > 1 && clipboardIdentity != 0 && fields[1] == std::string(hex, result.ptr);
                sourceTag = fields.size() > 2 ? leadingNumber(fields[2]) : -1;
                return true;
            }
            mode = 1;
            return true;
        }
        if (!drag)
            return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if (drag->containsFlavor(i, "FILE"))
        {
            mode = 1;
            return true;
        }
    return false;
}

bool PlugIn::pasteFromDrag(int32_t part, int64_t tag, std::vector<int32_t>& list, Clipboard* drag,
                           int32_t mode)
{
    if (!drag || drag->getItemCount() == 0)
        return false;
    bool sameInstance = false;
    int64_t sourceTag = -1;
    if (!checkDrag(part, tag, list, drag, nullptr, sameInstance, sourceTag, mode))
        return false;
    if (!pasteItems(tag, list, *drag, mode, true))
        return false;
    finishPaste(list);
    return true;
}

bool PlugIn::pasteFromBuffer(int32_t, int64_t, std::vector<int32_t>& list, const uint8_t* data, size_t length)
{
    std::vector<int32_t> targets = programsInBank(list);
    if (targets.empty())
        targets = {curProgram};
    std::vector<int32_t> written;
    size_t position = 0;
    size_t next = 0;
    while (data && position < length)
    {
        if (next == targets.size())
            targets.push_back(targets.back() + 1);
        ParameterHandler* program = getProgramWithNumber(targets[next]);
        if (targets[next] >= numPrograms || !program)
            break;
        const size_t used = program->readBuffer(data + position, length - position);
        if (used == 0 || used > length - position)
            break;
        written.push_back(targets[next++]);
        position += used;
    }
    list = written;
    finishPaste(written);
    valueListChanged(kInternalProgramList);
    return true;
}

void PlugIn::AddDragPathInternal(const char* path, bool freeAll)
{
    if (freeAll)
        dragPaths.clear();
    else if (path)
        dragPaths.emplace_back(path);
}
