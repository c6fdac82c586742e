// Feeds the lobby's chat format engine arbitrary formats and typed argument lists, through
// the lobby window's addChatLine: no format may read past the arguments, every line stays
// within its cap, and a line is either added whole (after one line break) or not at all.
#include "menus/chat_format.h"
#include "menus/game_lobby.h"

#include <irrlicht.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t kMaxArguments = 8;
constexpr int kArgumentKinds = 3;

fbz::GameLobby& lobby()
{
    static fbz::GameLobby* window = [] {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
        // The error line of an illegal letter goes to standard output; keep the run quiet.
        std::freopen("/dev/null", "w", stdout);
        return new fbz::GameLobby(device->getGUIEnvironment(),
                                  device->getGUIEnvironment()->getRootGUIElement());
    }();
    return *window;
}

// Reads the fuzz input front to back; running out gives zeros.
class Input
{
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T> T value()
    {
        T result{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::uint8_t& b : bytes)
            b = byte();
        std::memcpy(&result, bytes, sizeof(T));
        return result;
    }
    // Wide text from pairs of bytes, up to `limit` characters or a zero.
    std::wstring text(std::size_t limit)
    {
        std::wstring out;
        while (out.size() < limit && at_ + 1 < size_) {
            const wchar_t c = static_cast<wchar_t>(data_[at_] | (data_[at_ + 1] << 8));
            at_ += 2;
            if (c == 0)
                break;
            out += c;
        }
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::size_t count = input.byte() % (kMaxArguments + 1);
    std::vector<std::wstring> texts(count);
    std::vector<fbz::ChatArg> args;
    for (std::size_t i = 0; i < count; ++i) {
        switch (input.byte() % kArgumentKinds) {
        case 0:
            args.emplace_back(input.value<std::int32_t>());
            break;
        case 1:
            args.emplace_back(input.value<double>());
            break;
        default:
            texts[i] = input.text(input.byte() * 16u);
            args.emplace_back(texts[i].c_str());
            break;
        }
    }
    const std::wstring format = input.text(size);

    // The engine takes an initializer list; hand it as many arguments as were made.
    std::wstring line;
    wchar_t illegal = 0;
    bool formatted = false;
    fbz::GameLobby& window = lobby();
    window.chatLog()->setText(L"");
    const auto run = [&](std::initializer_list<fbz::ChatArg> list) {
        formatted = fbz::formatChatLine(format.c_str(), list, line, illegal);
        window.addChatLine(format.c_str(), list);
    };
    const fbz::ChatArg* a = args.data();
    switch (count) {
    case 0:
        run({});
        break;
    case 1:
        run({a[0]});
        break;
    case 2:
        run({a[0], a[1]});
        break;
    case 3:
        run({a[0], a[1], a[2]});
        break;
    case 4:
        run({a[0], a[1], a[2], a[3]});
        break;
    case 5:
        run({a[0], a[1], a[2], a[3], a[4]});
        break;
    case 6:
        run({a[0], a[1], a[2], a[3], a[4], a[5]});
        break;
    case 7:
        run({a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
        break;
    default:
        run({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
        break;
    }
    if (line.size() > fbz::kChatPieceLimit)
        __builtin_trap();
    const std::wstring log = window.chatLog()->getText();
    const std::wstring expected = formatted ? L"\n" + line : L"";
    if (log != expected)
        __builtin_trap();
    return 0;
}
