/*
 * Returns the theme as one fixed XML text, built from no input, so a colour change is an edit to
 * the literal itself. The note, tap and key entries each carry five colours, numbered 0 to 4, for
 * one named part.
 */
#include "tools/fbzart/theme_art.h"

namespace fbz::art
{

std::string makeThemeXml()
{
    // The text starts directly after the opening bracket because an XML declaration has to be the
    // very first thing in a document; a line break there would make it malformed. Colours put
    // alpha first: 0xf0201a2a has alpha 0xf0, so it is slightly see-through. The name attributes
    // have to agree with the ids of the mesh parts, so rename both together. The gembody and
    // hopobody rows hold the same five colours, which keeps a lane's colour alike for both kinds
    // of note.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<theme>
  <misc_colors bg_color="0xff000000" font_color="0xfff6eedc" grid_color="0xf0b43232"/>
  <menu_colors EGDC_3D_DARK_SHADOW="0xff08060c" EGDC_3D_SHADOW="0xff221a2c"
    EGDC_3D_FACE="0xe8342a40" EGDC_3D_HIGH_LIGHT="0xff6c5a8c" EGDC_3D_LIGHT="0xff56466a"
    EGDC_ACTIVE_BORDER="0xffb0501a" EGDC_ACTIVE_CAPTION="0xffffffff"
    EGDC_APP_WORKSPACE="0xff16121e" EGDC_BUTTON_TEXT="0xffffffff" EGDC_GRAY_TEXT="0xffaaa1b8"
    EGDC_HIGH_LIGHT="0xffd2691e" EGDC_HIGH_LIGHT_TEXT="0xffffffff"
    EGDC_INACTIVE_BORDER="0xff4a4058" EGDC_INACTIVE_CAPTION="0xffb4acc0"
    EGDC_TOOLTIP="0xff000000" EGDC_TOOLTIP_BACKGROUND="0xffffe2a6" EGDC_SCROLLBAR="0xff221a2c"
    EGDC_WINDOW="0xf0201a2a" EGDC_WINDOW_SYMBOL="0xffffffff" EGDC_ICON="0xffffffff"
    EGDC_ICON_HIGH_LIGHT="0xffffb060"/>
  <note_color_0 name="gembody" note0="0xff1ed22d" note1="0xffe6141e" note2="0xfff0d214"
    note3="0xff1e5aeb" note4="0xffeb7814"/>
  <note_color_1 name="gemrim" note0="0xffdcdce6" note1="0xffdcdce6" note2="0xffdcdce6"
    note3="0xffdcdce6" note4="0xffdcdce6"/>
  <note_color_2 name="gemshine" note0="0xffffffff" note1="0xffffffff" note2="0xffffffff"
    note3="0xffffffff" note4="0xffffffff"/>
  <tap_color_0 name="hopobody" note0="0xff1ed22d" note1="0xffe6141e" note2="0xfff0d214"
    note3="0xff1e5aeb" note4="0xffeb7814"/>
  <tap_color_1 name="hopocap" note0="0xffffffff" note1="0xffffffff" note2="0xffffffff"
    note3="0xffffffff" note4="0xffffffff"/>
  <tap_color_2 name="hoporim" note0="0xffb4ffb4" note1="0xffffb4b4" note2="0xffffffb4"
    note3="0xffb4c8ff" note4="0xffffd2b4"/>
  <key_color_0 name="keyring" key0="0xff14781e" key1="0xff8c0f14" key2="0xff96820f"
    key3="0xff143c96" key4="0xff964b0f"/>
  <key_color_1 name="keycap" key0="0xff0f3c14" key1="0xff460a0c" key2="0xff4b410a"
    key3="0xff0a1e4b" key4="0xff4b2608"/>
  <key_color_2 name="keybase" key0="0xff101014" key1="0xff101014" key2="0xff101014"
    key3="0xff101014" key4="0xff101014"/>
</theme>
)";
}

} // namespace fbz::art
