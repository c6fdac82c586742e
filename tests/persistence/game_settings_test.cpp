/*
 * Checks what loadSettings, saveSettings and setDefaults do with the settings file: what is
 * written, which values a load changes, and how damaged or unreadable files are handled. The
 * fixture gives each test a temporary folder, an engine device without a window, and settings
 * filled with defaults. Tests write a file with saveSettings or as raw bytes, load it into a
 * struct that already holds values, and compare. Since a load overwrites some fields and leaves
 * others, the values held beforehand matter as much as the file. FBZ_MASTER_HOST and the locale
 * belong to the whole process, so a change must not outlast its test.
 */
#include "persistence/game_settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fbz
{
namespace
{

class SettingsFile : public ::testing::Test
{
  protected:
    // The memory is zeroed first because setDefaults leaves joystickButtons as it finds it, and
    // because memcmp in the tests also compares padding bytes. EDT_NULL creates the device without
    // a window or graphics driver.
    void SetUp() override
    {
        path = directory.file("config.xml");
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        std::memset(&settings, 0, sizeof(settings));
        setDefaults(settings);
    }

    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then there is no device to
        // release.
        if (device != nullptr)
            device->drop();
    }

    void writeBytes(const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    std::string readBytes()
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The file as text: the engine writes one 32-bit code unit per character after a
    // byte-order mark; anything beyond ASCII shows as '?'.
    std::string readText()
    {
        const std::string bytes = readBytes();
        std::string text;
        // Starts behind the four-byte mark and ignores an incomplete unit at the end. The casts to
        // unsigned char stop a byte such as 0xff from being sign-extended over the higher bits.
        for (std::size_t i = 4; i + 4 <= bytes.size(); i += 4) {
            unsigned code = unsigned(static_cast<unsigned char>(bytes[i])) |
                            unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                            unsigned(static_cast<unsigned char>(bytes[i + 2])) << 16 |
                            unsigned(static_cast<unsigned char>(bytes[i + 3])) << 24;
            text.push_back(code < 128 ? char(code) : '?');
        }
        return text;
    }

    // Loads into zeroed memory with defaults, so a field the file does not set shows its default
    // and not a value of an earlier load. FBZ_MASTER_HOST, if set, changes the default host here
    // too.
    GameSettings loadFresh()
    {
        GameSettings loaded;
        std::memset(&loaded, 0, sizeof(loaded));
        setDefaults(loaded);
        loadSettings(device, loaded, path.c_str());
        return loaded;
    }

    test::TempDir directory;
    std::string path;
    irr::IrrlichtDevice* device = nullptr;
    GameSettings settings;
};

// The file saved from defaults. It has no music element, since the default directory "." is too
// short to be stored, and no j_axes element, since no axis direction is bound. The host localhost
// holds only while FBZ_MASTER_HOST is unset.
const char* const kDefaultFile =
    "<?xml version=\"1.0\"?>\n"
    "<display vsync=\"0\" fullscreen=\"0\" widthxheight=\"0\" show_player2=\"2\" />\n"
    "<settings stream=\"1\" lefthanded=\"0\" volume=\"1.000000\" error_volume=\"0.100000\" "
    "name=\"New_Player\" speed_multiplier=\"1.000000\" audio_delay=\"0\" video_delay=\"0\" />\n"
    "<net IP=\"127.0.0.1\" masterserver=\"localhost\" mode=\"0\" />\n"
    "<server onlylan=\"1\" port=\"50505\" servername=\"FBZ Server\" maxplayers=\"4\" />\n"
    "<keys fret1=\"112\" fret2=\"113\" fret3=\"114\" fret4=\"115\" fret5=\"116\" strum1=\"13\" "
    "strum2=\"16\" quit=\"27\" />\n"
    "<j_keys fret1=\"0\" fret2=\"1\" fret3=\"2\" fret4=\"3\" fret5=\"4\" strum1=\"7\" "
    "strum2=\"254\" quit=\"9\" />\n";

TEST_F(SettingsFile, DefaultsAreWrittenInElementAndAttributeOrder)
{
    unsetenv("FBZ_MASTER_HOST");
    setDefaults(settings);
    saveSettings(device, path.c_str(), settings);
    // FF FE 00 00 is the byte-order mark of little-endian UTF-32. The length is passed because the
    // string would otherwise end at the first zero.
    EXPECT_EQ(readBytes().substr(0, 4), std::string("\xff\xfe\0\0", 4));
    EXPECT_EQ(readText(), kDefaultFile);
}

TEST_F(SettingsFile, DefaultsKeepTheJoystickButtonCount)
{
    settings.joystickButtons = 12;
    settings.volume = 0.3f;
    std::strcpy(settings.songDirectory, "/songs/a");
    // joystickButtons survives as 12 while the volume and the directory fall back, so resetting
    // settings that are in use does not lose the count.
    setDefaults(settings);
    EXPECT_EQ(settings.joystickButtons, 12u);
    EXPECT_FLOAT_EQ(settings.volume, 1.0f);
    EXPECT_STREQ(settings.songDirectory, ".");
    EXPECT_STREQ(settings.songsDirectory, ".");
    EXPECT_EQ(settings.difficulty, 0);
    EXPECT_EQ(settings.instrument, 0);
}

TEST_F(SettingsFile, MasterHostFromTheEnvironmentOverridesTheBuiltInOne)
{
    // The last argument makes setenv replace a value already present. The variable is cleared
    // before the check so that later tests in this process get the built-in host.
    setenv("FBZ_MASTER_HOST", "lists.example.org", 1);
    setDefaults(settings);
    unsetenv("FBZ_MASTER_HOST");
    EXPECT_STREQ(settings.masterServer, "lists.example.org");
}

TEST_F(SettingsFile, AnEmptyMasterHostVariableKeepsTheBuiltInHost)
{
    unsetenv("FBZ_MASTER_HOST");
    setDefaults(settings);
    const std::string builtIn = settings.masterServer;
    ASSERT_FALSE(builtIn.empty());
    // A variable set to nothing differs from an unset one: getenv returns an empty string and not
    // a null pointer, so both have to be tested for.
    setenv("FBZ_MASTER_HOST", "", 1);
    setDefaults(settings);
    unsetenv("FBZ_MASTER_HOST");
    EXPECT_EQ(settings.masterServer, builtIn) << "an empty variable is not a host";
}

TEST_F(SettingsFile, EveryStoredFieldSurvivesARoundTrip)
{
    // Each value set below differs from its default, because a field that is lost on saving or
    // loading comes back as the default and would go unnoticed if the two were equal.
    GameSettings stored = settings;
    stored.vsync = true;
    stored.fullscreen = true;
    stored.videoMode = 7;
    stored.leftHanded = true;
    stored.showPlayer2 = 1;
    stored.stream = false;
    stored.volume = 0.25f;
    stored.errorVolume = 0.75f;
    // Contains the five characters that XML reserves, which must be escaped on saving and restored
    // on loading.
    std::strcpy(stored.playerName, "Axel <\"&'> Fret");
    stored.speedMultiplier = 1.5f;
    stored.audioDelayMs = -300;
    stored.videoDelayMs = 85;
    stored.lanOnly = false;
    std::strcpy(stored.serverName, "Friday Night");
    std::strcpy(stored.masterServer, "master.example.net");
    stored.maxPlayers = 8;
    // At 15 characters this is the longest dotted IPv4 address and fills the field up to its
    // terminator.
    std::strcpy(stored.serverAddress, "192.168.100.200");
    stored.port = 40000;
    std::strcpy(stored.songsDirectory, "/home/player/songs");
    stored.netMode = 1;
    const std::uint8_t keys[kBindingCount] = {65, 83, 68, 70, 71, 32, 18, 81};
    const std::uint8_t joystickKeys[kBindingCount] = {5, 6, 10, 11, 12, 255, 250, 31};
    std::memcpy(stored.keys, keys, sizeof(keys));
    std::memcpy(stored.joystickKeys, joystickKeys, sizeof(joystickKeys));
    saveSettings(device, path.c_str(), stored);

    const GameSettings loaded = loadFresh();
    EXPECT_TRUE(loaded.vsync);
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_EQ(loaded.videoMode, 7);
    EXPECT_TRUE(loaded.leftHanded);
    EXPECT_EQ(loaded.showPlayer2, 1);
    EXPECT_FALSE(loaded.stream);
    EXPECT_FLOAT_EQ(loaded.volume, 0.25f);
    EXPECT_FLOAT_EQ(loaded.errorVolume, 0.75f);
    EXPECT_STREQ(loaded.playerName, "Axel <\"&'> Fret");
    EXPECT_FLOAT_EQ(loaded.speedMultiplier, 1.5f);
    EXPECT_EQ(loaded.audioDelayMs, -300);
    EXPECT_EQ(loaded.videoDelayMs, 85);
    EXPECT_FALSE(loaded.lanOnly);
    EXPECT_STREQ(loaded.serverName, "Friday Night");
    EXPECT_STREQ(loaded.masterServer, "master.example.net");
    EXPECT_EQ(loaded.maxPlayers, 8);
    EXPECT_STREQ(loaded.serverAddress, "192.168.100.200");
    EXPECT_EQ(loaded.port, 40000u);
    EXPECT_STREQ(loaded.songsDirectory, "/home/player/songs");
    EXPECT_EQ(loaded.netMode, 1);
    EXPECT_EQ(std::memcmp(loaded.keys, keys, sizeof(keys)), 0);
    EXPECT_EQ(std::memcmp(loaded.joystickKeys, joystickKeys, sizeof(joystickKeys)), 0);
}

// A strum bar on a hat: axis 7 up strums 1, down strums 2; fret 3 on an axis too.
TEST_F(SettingsFile, AxisDirectionsAreWrittenInTheirOwnElementAndReadBack)
{
    unsetenv("FBZ_MASTER_HOST");
    setDefaults(settings);
    // The index follows the attribute order: 0 to 4 are the frets, 5 and 6 the strums and 7 quit.
    // The second argument is written as '-' for false and '+' for true, so these become "7-" and
    // "7+".
    settings.joystickAxes[5] = axisDirection(7, false);
    settings.joystickAxes[6] = axisDirection(7, true);
    settings.joystickAxes[2] = axisDirection(kMaxBoundAxis, true);
    saveSettings(device, path.c_str(), settings);
    EXPECT_EQ(readText(), std::string(kDefaultFile) +
                              "<j_axes fret1=\"\" fret2=\"\" fret3=\"126+\" fret4=\"\" "
                              "fret5=\"\" strum1=\"7-\" strum2=\"7+\" quit=\"\" />\n");
    const GameSettings loaded = loadFresh();
    EXPECT_EQ(std::memcmp(loaded.joystickAxes, settings.joystickAxes, kBindingCount), 0);
    EXPECT_EQ(std::memcmp(loaded.joystickKeys, settings.joystickKeys, kBindingCount), 0)
        << "the joystick buttons and the axis of strum 2 stay as they were";
}

TEST_F(SettingsFile, AFileWithoutAxisDirectionsBindsNone)
{
    writeBytes(std::string("<?xml version=\"1.0\"?>\n") +
               "<j_keys fret1=\"0\" fret2=\"1\" fret3=\"2\" fret4=\"3\" fret5=\"4\" "
               "strum1=\"7\" strum2=\"254\" quit=\"9\" />\n");
    const GameSettings loaded = loadFresh();
    for (std::size_t action = 0; action < kBindingCount; ++action)
        EXPECT_EQ(loaded.joystickAxes[action], kNoAxisDirection) << action;
    EXPECT_EQ(loaded.joystickKeys[6], 254) << "strum 2 keeps its axis 1";
    saveSettings(device, path.c_str(), loaded);
    EXPECT_EQ(readText().find("j_axes"), std::string::npos) << "written back as it was";
}

TEST_F(SettingsFile, AxisDirectionTextsOtherThanANumberAndASignBindNone)
{
    // The accepted form is a decimal number from 0 to 126 followed by one sign and nothing else.
    // 127 is one past the limit, and the row of nines does not fit 64 bits, so it must be rejected
    // and not wrap into the range.
    const struct {
        const char* text;
        std::uint8_t direction;
    } cases[] = {
        {"7+", axisDirection(7, true)},
        {"0-", axisDirection(0, false)},
        {"126-", axisDirection(126, false)},
        {"127+", kNoAxisDirection},
        {"99999999999999999999+", kNoAxisDirection},
        {"", kNoAxisDirection},
        {"+", kNoAxisDirection},
        {"7", kNoAxisDirection},
        {"7+ ", kNoAxisDirection},
        {"-7", kNoAxisDirection},
        {"7+-", kNoAxisDirection},
        {"x7+", kNoAxisDirection},
    };
    for (const auto& c : cases) {
        writeBytes(std::string("<j_axes strum1=\"") + c.text + "\" />\n");
        const GameSettings loaded = loadFresh();
        EXPECT_EQ(loaded.joystickAxes[5], c.direction) << c.text;
        EXPECT_EQ(loaded.joystickAxes[6], kNoAxisDirection) << "a missing attribute: " << c.text;
    }
}

TEST_F(SettingsFile, FieldsThatAreNotStoredKeepTheirValues)
{
    saveSettings(device, path.c_str(), settings);
    GameSettings current = settings;
    std::strcpy(current.songDirectory, "/songs/current");
    current.difficulty = 3;
    current.instrument = 1;
    current.joystickButtons = 10;
    loadSettings(device, current, path.c_str());
    EXPECT_STREQ(current.songDirectory, "/songs/current");
    EXPECT_EQ(current.difficulty, 3);
    EXPECT_EQ(current.instrument, 1);
    EXPECT_EQ(current.joystickButtons, 10u);
    EXPECT_EQ(readText().find("songs/current"), std::string::npos);
}

TEST_F(SettingsFile, MissingNumericAttributesReadZeroAndMissingTextsStay)
{
    // An element that is present sets all its numeric fields, a missing attribute as 0: volume
    // drops from 1 to 0 and maxPlayers from 4 to 0. Missing texts keep their value. Elements not
    // in the file, here net and keys, change nothing.
    writeBytes("<settings name=\"Solo\" />\n<server port=\"4000\" />\n<display />");
    const GameSettings loaded = loadFresh();
    EXPECT_FLOAT_EQ(loaded.volume, 0.0f);
    EXPECT_FLOAT_EQ(loaded.errorVolume, 0.0f);
    EXPECT_FLOAT_EQ(loaded.speedMultiplier, 0.0f);
    EXPECT_FALSE(loaded.stream);
    EXPECT_STREQ(loaded.playerName, "Solo");
    EXPECT_EQ(loaded.port, 4000u);
    EXPECT_FALSE(loaded.lanOnly);
    EXPECT_EQ(loaded.maxPlayers, 0);
    EXPECT_STREQ(loaded.serverName, "FBZ Server");
    EXPECT_EQ(loaded.showPlayer2, 0);
    EXPECT_STREQ(loaded.serverAddress, "127.0.0.1");
    EXPECT_EQ(loaded.keys[0], 112); // elements that are absent leave their fields alone
}

struct DelayCase {
    const char* settingsElement;
    std::int32_t audio;
    std::int32_t video;
};

TEST_F(SettingsFile, DelaysOfOldFilesAreZeroAndOutOfRangeOnesClamped)
{
    // Delays are limited to -300 to 300: 301 becomes 300 and -99999 becomes -300. A missing
    // attribute, an empty one and the word soon read as 0.
    const DelayCase cases[] = {
        {"<settings volume=\"0.5\" name=\"Old\" speed_multiplier=\"1.0\" />", 0, 0},
        {"<settings audio_delay=\"120\" video_delay=\"-45\" />", 120, -45},
        {"<settings audio_delay=\"300\" video_delay=\"-300\" />", 300, -300},
        {"<settings audio_delay=\"301\" video_delay=\"-301\" />", 300, -300},
        {"<settings audio_delay=\"-99999\" video_delay=\"2147483647\" />", -300, 300},
        {"<settings audio_delay=\"soon\" video_delay=\"\" />", 0, 0},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.settingsElement);
        writeBytes(c.settingsElement);
        GameSettings loaded = settings;
        // Starting from 77 shows that a 0 was written by the load; the default is 0 as well and
        // would hide a field left alone.
        loaded.audioDelayMs = 77;
        loaded.videoDelayMs = 77;
        loadSettings(device, loaded, path.c_str());
        EXPECT_EQ(loaded.audioDelayMs, c.audio);
        EXPECT_EQ(loaded.videoDelayMs, c.video);
    }
}

TEST_F(SettingsFile, AFileWithoutSettingsKeepsTheDelaysInMemory)
{
    writeBytes("<display vsync=\"1\" />");
    GameSettings loaded = settings;
    loaded.audioDelayMs = 40;
    loaded.videoDelayMs = -20;
    loadSettings(device, loaded, path.c_str());
    EXPECT_EQ(loaded.audioDelayMs, 40);
    EXPECT_EQ(loaded.videoDelayMs, -20);
}

TEST_F(SettingsFile, BooleansAreTrueForAnyNonZeroInteger)
{
    writeBytes("<display vsync=\"-3\" fullscreen=\"2\" />");
    const GameSettings loaded = loadFresh();
    EXPECT_TRUE(loaded.vsync);
    EXPECT_TRUE(loaded.fullscreen);
}

struct BindingCase {
    const char* written;
    std::uint8_t stored;
};

TEST_F(SettingsFile, BindingsAreStoredAsTheirLowByte)
{
    // The number is cut to its lowest 8 bits, not clamped: 300 is 256 + 44 and gives 44, -2 is
    // 0xFFFFFFFE and gives 254. Text that is no number gives 0.
    const BindingCase cases[] = {{"254", 254}, {"-2", 254}, {"0", 0},    {"255", 255},
                                 {"256", 0},   {"-1", 255}, {"300", 44}, {"x", 0}};
    for (const BindingCase& binding : cases) {
        writeBytes(std::string("<j_keys strum2=\"") + binding.written + "\" /><keys fret1=\"" +
                   binding.written + "\" />");
        const GameSettings loaded = loadFresh();
        EXPECT_EQ(loaded.joystickKeys[6], binding.stored) << binding.written;
        EXPECT_EQ(loaded.keys[0], binding.stored) << binding.written;
        EXPECT_EQ(loaded.joystickKeys[0], 0) << "missing bindings read 0";
    }
}

// One text attribute and the array it is loaded into. kept is the longest text that fits ahead of
// the terminator, and field picks the array out of a given GameSettings, so one loop can serve all
// the cases.
struct TextCase {
    const char* element;
    const char* attribute;
    std::size_t kept;
    char* (*field)(GameSettings&);
};

TEST_F(SettingsFile, LongTextsAreCutToTheirField)
{
    const TextCase cases[] = {
        {"settings", "name", 63, [](GameSettings& s) { return s.playerName; }},
        {"server", "servername", 63, [](GameSettings& s) { return s.serverName; }},
        {"net", "IP", 15, [](GameSettings& s) { return s.serverAddress; }},
        {"net", "masterserver", 1023, [](GameSettings& s) { return s.masterServer; }},
        {"music", "dir", 1023, [](GameSettings& s) { return s.songsDirectory; }},
    };
    for (const TextCase& text : cases) {
        // kept fits exactly and kept + 1 loses its last character; 3000 is longer than the largest
        // field. Where 80 is below kept, as for 1023, the text must come back uncut, which substr
        // covers by stopping at the end.
        for (std::size_t length : {text.kept, text.kept + 1, std::size_t(80), std::size_t(3000)}) {
            std::string value;
            for (std::size_t i = 0; i < length; ++i)
                value.push_back(char('a' + i % 26));
            writeBytes(std::string("<") + text.element + " " + text.attribute + "=\"" + value +
                       "\" />");
            GameSettings loaded = loadFresh();
            EXPECT_EQ(std::string(text.field(loaded)), value.substr(0, text.kept))
                << text.attribute << " of " << length;
        }
    }
}

TEST_F(SettingsFile, ElementsInReverseOrderLoadTheSame)
{
    GameSettings stored = settings;
    stored.videoMode = 3;
    stored.volume = 0.5f;
    std::strcpy(stored.serverAddress, "10.0.0.1");
    stored.port = 1234;
    stored.keys[7] = 81;
    stored.joystickKeys[2] = 200;
    std::strcpy(stored.songsDirectory, "/srv/songs");
    saveSettings(device, path.c_str(), stored);
    const GameSettings forward = loadFresh();

    std::string text = readText();
    std::vector<std::string> lines;
    // Splits the file into lines with their newline. This needs a newline at the end of the last
    // line, which saveSettings writes; without it find returns npos and end + 1 wraps to 0.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    // The XML declaration has to stay first, so the loop reverses just the lines after it, from
    // the last down to index 1.
    std::string reversed = lines.front();
    for (std::size_t i = lines.size() - 1; i > 0; --i)
        reversed += lines[i];
    writeBytes(reversed);
    const GameSettings backward = loadFresh();
    EXPECT_EQ(std::memcmp(&forward, &backward, sizeof(forward)), 0);
    EXPECT_EQ(backward.videoMode, 3);
    EXPECT_STREQ(backward.songsDirectory, "/srv/songs");
}

TEST_F(SettingsFile, ALaterElementOverridesAnEarlierOne)
{
    writeBytes("<display widthxheight=\"2\" /><display widthxheight=\"5\" />");
    EXPECT_EQ(loadFresh().videoMode, 5);
}

TEST_F(SettingsFile, UnknownAndDifferentlyCasedElementsAreIgnored)
{
    // Names are matched in full and by case: Display, DISPLAY and settings2 are other elements,
    // and the volume of sound is not that of settings. Nesting is no obstacle, as the display
    // element inside config loads with a child of its own.
    writeBytes("<config><Display widthxheight=\"9\" /><DISPLAY vsync=\"1\" />"
               "<sound volume=\"0.2\" /><display widthxheight=\"4\" show_player2=\"1\">"
               "<settings2 name=\"x\" /></display></config>");
    const GameSettings loaded = loadFresh();
    EXPECT_EQ(loaded.videoMode, 4);
    EXPECT_EQ(loaded.showPlayer2, 1);
    EXPECT_FALSE(loaded.vsync);
    EXPECT_FLOAT_EQ(loaded.volume, 1.0f);
    EXPECT_STREQ(loaded.playerName, "New_Player");
}

TEST_F(SettingsFile, ShortSongsDirectoriesAreReadButNeverWritten)
{
    writeBytes("<music dir=\"C:\" />");
    GameSettings loaded = loadFresh();
    EXPECT_STREQ(loaded.songsDirectory, "C:");

    // The limit is four characters: these have at most three and leave the music element out,
    // while "/abc" has four and is written. The file is replaced on each save, so an element from
    // an earlier round cannot remain.
    for (const char* dir : {"C:", "C:/", "abc", ""}) {
        std::strcpy(loaded.songsDirectory, dir);
        saveSettings(device, path.c_str(), loaded);
        EXPECT_EQ(readText().find("<music"), std::string::npos) << dir;
    }
    std::strcpy(loaded.songsDirectory, "/abc");
    saveSettings(device, path.c_str(), loaded);
    EXPECT_NE(readText().find("<music dir=\"/abc\" />\n"), std::string::npos);
}

TEST_F(SettingsFile, AFileThatCannotBeCreatedWritesNothing)
{
    GameSettings before = settings;
    const std::string missing = directory.file("no/such/folder/config.xml");
    saveSettings(device, missing.c_str(), settings);
    saveSettings(device, directory.path().c_str(), settings); // a folder, not a file
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof(settings)), 0);
    std::ifstream in(missing);
    EXPECT_FALSE(in.good());
}

TEST_F(SettingsFile, MissingFileIsReportedAndDefaultsStay)
{
    const GameSettings before = settings;
    ::testing::internal::CaptureStdout();
    loadSettings(device, settings, path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Couldn't load settings.\n");
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof(settings)), 0);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsUnreadable)
{
    const std::string folder = directory.file("config_folder.xml");
    // On Linux a folder can be opened for reading and fails at the first read, so a check of the
    // opening alone would not notice it.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const GameSettings before = settings;
    ::testing::internal::CaptureStdout();
    loadSettings(device, settings, folder.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Couldn't load settings.\n");
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof(settings)), 0);
}

TEST_F(SettingsFile, AnEmptyFileLoadsNothing)
{
    writeBytes("");
    const GameSettings before = settings;
    ::testing::internal::CaptureStdout();
    loadSettings(device, settings, path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof(settings)), 0);
}

TEST_F(SettingsFile, UTF16FilesWrittenElsewhereLoad)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<settings name=\"Wide\" volume=\"0.5\" />\n";
    // Little-endian UTF-16 made by hand: the mark FF FE, then each ASCII character followed by a
    // zero byte.
    std::string bytes = "\xff\xfe";
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    writeBytes(bytes);
    const GameSettings loaded = loadFresh();
    EXPECT_STREQ(loaded.playerName, "Wide");
    EXPECT_FLOAT_EQ(loaded.volume, 0.5f);
}

// The text in code units of `unitSize` bytes of the given byte order, after its byte-order mark.
std::string encodeText(const std::string& text, std::size_t unitSize, bool bigEndian)
{
    std::string bytes;
    // Writes one unit. For four bytes in big-endian order the shifts run 24, 16, 8, 0, in
    // little-endian order 0, 8, 16, 24.
    const auto append = [&](unsigned value) {
        for (std::size_t i = 0; i < unitSize; ++i) {
            const std::size_t shift = 8 * (bigEndian ? unitSize - 1 - i : i);
            bytes.push_back(static_cast<char>(value >> shift & 0xff));
        }
    };
    // The same code point gives the mark of each encoding: FE FF for UTF-16BE, 00 00 FE FF for
    // UTF-32BE, FF FE for UTF-16LE. Characters of the text must be ASCII, as each byte becomes one
    // unit.
    append(0xfeff);
    for (char c : text)
        append(static_cast<unsigned char>(c));
    return bytes;
}

TEST_F(SettingsFile, BigEndianFilesAreUnreadableAndSayWhyOnce)
{
    // The engine's reader reads big-endian text out of bounds; these crashed start-up.
    const std::string text = "<?xml version=\"1.0\"?>\n<settings name=\"Big\" volume=\"0.5\" />\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16BE", encodeText(text, 2, true)},
        {"UTF-32BE", encodeText(text, 4, true)},
        {"UTF-16BE", std::string("\xfe\xff", 2)},
        {"UTF-32BE", std::string("\0\0\xfe\xff", 4)},
        // What the settings fuzzer found within seconds.
        {"UTF-16BE", std::string("\xfe\xff\0<\x04\x8d\xff\xc1", 8)},
        {"UTF-32BE", std::string("\0\0\xfe\xff\0\0\0<", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(c.bytes);
        const GameSettings before = settings;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Both loads print the general message, but the explanation on standard error comes once.
        // All cases share one path and neighbouring ones differ in encoding, and the line is
        // expected anew in each case.
        loadSettings(device, settings, path.c_str());
        loadSettings(device, settings, path.c_str());
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Couldn't load settings.\nCouldn't load settings.\n");
        EXPECT_EQ(errors, path + " is in " + c.what +
                              ", which cannot be read; save it as UTF-8 or UTF-16LE\n")
            << "one line for the two loads of one file";
        EXPECT_EQ(std::memcmp(&before, &settings, sizeof(settings)), 0);
    }
}

TEST_F(SettingsFile, LittleEndianFilesOfEveryWidthLoad)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<settings name=\"Small\" volume=\"0.5\" />\n";
    // FF FE begins both marks; the UTF-32 one goes on with 00 00, so the reader has to look at
    // four bytes to tell the two widths apart.
    for (std::size_t unitSize : {2u, 4u}) {
        SCOPED_TRACE(unitSize);
        writeBytes(encodeText(text, unitSize, false));
        const GameSettings loaded = loadFresh();
        EXPECT_STREQ(loaded.playerName, "Small");
        EXPECT_FLOAT_EQ(loaded.volume, 0.5f);
    }
}

TEST_F(SettingsFile, MultibyteNamesRoundTripInTheUsersCodePage)
{
    // With a null argument setlocale just asks for the current locale. The copy is needed because
    // a later call may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "the C.UTF-8 locale is not installed";
    std::strcpy(settings.playerName, "J\xc3\xbcrgen \xe2\x99\xab"); // "Jürgen ♫"
    saveSettings(device, path.c_str(), settings);
    const GameSettings loaded = loadFresh();
    // The locale is restored after the load, which needs it to turn characters back into bytes,
    // and before the check.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_STREQ(loaded.playerName, "J\xc3\xbcrgen \xe2\x99\xab");
}

TEST_F(SettingsFile, MultibyteTextIsCutAtAWholeCharacter)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "the C.UTF-8 locale is not installed";
    // The field keeps 63 bytes. The letter would need bytes 63 and 64, and keeping its first half
    // would leave broken UTF-8, so the name ends at 62.
    std::string name(62, 'a');
    name += "\xc3\xbc"; // two bytes that do not both fit after 62 others
    writeBytes("<settings name=\"" + name + "\" />");
    const GameSettings loaded = loadFresh();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(std::string(loaded.playerName), std::string(62, 'a'));
}

TEST_F(SettingsFile, FloatsUseAPointUnderACommaLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    char check[16];
    // Confirms that the comma locale is really in force for number formatting; otherwise the
    // checks below would show nothing.
    std::snprintf(check, sizeof(check), "%0.1f", 1.5);
    EXPECT_STREQ(check, "1,5") << "the locale has a comma as decimal separator";
    saveSettings(device, path.c_str(), settings);
    const std::string text = readText();
    GameSettings loaded = settings;
    loaded.volume = 0.0f;
    loadSettings(device, loaded, path.c_str());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_NE(text.find("volume=\"1.000000\""), std::string::npos);
    EXPECT_NE(text.find("error_volume=\"0.100000\""), std::string::npos);
    EXPECT_FLOAT_EQ(loaded.volume, 1.0f);
    // A parser bound to the locale would stop at the point. 1.000000 would still read as 1, but
    // 0.100000 as 0, so this value is the one that tells.
    EXPECT_FLOAT_EQ(loaded.errorVolume, 0.1f);
}

TEST_F(SettingsFile, AMalformedFileLoadsWhatCanBeRead)
{
    const std::string complete =
        "<display vsync=\"1\" fullscreen=\"1\" widthxheight=\"3\" show_player2=\"1\" />\n";
    // Each ends in a way that breaks the element after the display one, which must neither
    // load nor disturb what was read before it.
    const std::string endings[] = {
        "<settings stream=\"0\" volume=\"0.5",
        "<settings stream=\"0\" volume=\"0.5\"",
        "<settings stream=\"0\" volume",
        "<settings",
        std::string("<settings stream=\"0\" name=\"ab\0cd\" />", 36),
        "<!-- <settings stream=\"0\" /> <",
        "<?xml <settings stream=\"0\" />",
        "<![CDATA[ <settings stream=\"0\" />",
        "</settings",
    };
    for (const std::string& ending : endings) {
        // The display element holds no default values, so its fields show that it was loaded. The
        // settings fields must be at their defaults; a half-read element would set missing numbers
        // to 0.
        writeBytes(complete + ending);
        const GameSettings loaded = loadFresh();
        EXPECT_TRUE(loaded.vsync) << ending;
        EXPECT_TRUE(loaded.fullscreen) << ending;
        EXPECT_EQ(loaded.videoMode, 3) << ending;
        EXPECT_EQ(loaded.showPlayer2, 1) << ending;
        EXPECT_TRUE(loaded.stream) << ending;
        EXPECT_FLOAT_EQ(loaded.volume, 1.0f) << ending;
        EXPECT_STREQ(loaded.playerName, "New_Player") << ending;
    }
}

TEST_F(SettingsFile, BrokenTextBetweenElementsDoesNotStopTheRest)
{
    writeBytes("stray text & \" > = \n<display widthxheight=\"6\" />"
               "<!-- a comment --><net IP=\"10.1.1.1\" />");
    const GameSettings loaded = loadFresh();
    EXPECT_EQ(loaded.videoMode, 6);
    EXPECT_STREQ(loaded.serverAddress, "10.1.1.1");
}

TEST_F(SettingsFile, TruncatedAndGarbageFilesNeverCrashTheLoader)
{
    std::strcpy(settings.songsDirectory, "/home/player/songs");
    saveSettings(device, path.c_str(), settings);
    const std::string whole = readBytes();
    // Units are four bytes and the step is 3, so the cuts fall at every position within a unit,
    // including inside the byte-order mark.
    for (std::size_t length = 0; length < whole.size(); length += 3) {
        writeBytes(whole.substr(0, length));
        loadFresh();
    }
    std::mt19937 random(20261215);
    const std::string alphabet = "<>=\"/ ?!-[]&;#xmlsettingdir\n\0\xff\xfe";
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 400, '\0');
        for (char& byte : bytes) {
            // Even rounds use arbitrary bytes; odd ones draw from markup signs and letters, which
            // gets further into the parser.
            byte = round % 2 == 0 ? char(random()) : alphabet[random() % alphabet.size()];
        }
        // Every third round gets a byte-order mark: rounds 0, 6, 12 that of UTF-16LE with 2 bytes,
        // rounds 3, 9, 15 that of UTF-32LE with 4.
        if (round % 3 == 0)
            bytes =
                std::string(round % 6 == 0 ? "\xff\xfe" : "\xff\xfe\0\0", round % 6 == 0 ? 2 : 4) +
                bytes;
        writeBytes(bytes);
        GameSettings loaded = loadFresh();
        // A length below the field size means the terminator is inside the field, whatever the
        // file held.
        EXPECT_LT(std::strlen(loaded.playerName), kNameSize);
        EXPECT_LT(std::strlen(loaded.serverAddress), kAddressSize);
    }
}

TEST_F(SettingsFile, ShortMarkupDeclarationsNeverCrashTheLoader)
{
    // The engine's reader takes a declaration's text from two units after '!' to three
    // before its end, which runs backwards for one as short as "<!x>".
    const std::string cases[] = {
        "<!x><settings volume=\"0.25\" />",
        "<settings volume=\"0.25\" /><!>",
        "<!!><!a><settings volume=\"0.25\" /><!-->",
        std::string("\xff\xfe<\0!\0x\0>\0", 10),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        writeBytes(bytes);
        loadFresh();
    }
    // A short declaration must also not hide what follows it: the 0.25 behind it has to load in
    // place of the default 1.0.
    writeBytes(cases[0]);
    EXPECT_FLOAT_EQ(loadFresh().volume, 0.25f);
}

} // namespace
} // namespace fbz
