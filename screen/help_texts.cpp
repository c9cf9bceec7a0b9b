// The help texts of the help box, by help number (a screen's base plus the
// number of the focused field or line). A 0x01 byte separates the two lines
// of the box where a text chooses its own split.
#include <array>
#include <string_view>

#include "screen/help_box.h"

namespace {
constexpr std::array<std::string_view, HelpTableSize> BuildHelpTable()
{
    std::array<std::string_view, HelpTableSize> t{};
    // Global options form, field 1
    t[17] = "[Mandatory] The directory where temporary files are stored. This directory will be totally wiped by KOR.";
    // Global options form, field 2
    t[18] = "[Optional] Path to BUEd. Use this only if you are using BUEd and want to see user comments in KOR.";
    // Global options form, field 3
    t[19] = "[Optional] File where Korvane should write logentries.";
    // Global options form, field 4
    t[20] = "[Optional] The BBBS Userfile. This file will be used by nuke for removing usercredits. (main\\bbbsusr.dat)";
    // Global options form, field 5
    t[21] = "[Optional] Directory which will be used for the recycle_bin. If you don't specify this the recycle-bin will be disabled. NOT Tempdir!";
    // Global options form, field 6
    t[22] = "[Optional] Message file nuke will be using to notify user/sysop. (main\\00000000 = conf 0, main\\00000001 = conf 1...).";
    // Global options form, field 7
    t[23] = "[Optional] The file containing your favourite Korvane color definitions";
    // Global options form, field 8
    t[24] = "[Optional] The file to add to archives as comment. E.g. your bbs-zipcomment-addy";
    // Global options form, field 9
    t[25] = "[Optional] The string to add to external command lines (like packers) to redirect ext. output. Only valid if redirection is enabled.";
    // Global options form, field 10
    t[26] = "";
    // Global toggles form, line 1
    t[33] = "Toggle this ONLY if you are using BBBS v3.33 (WideBeta 9) or newer. This is extremely important as it toggles 4k description length.";
    // Global toggles form, line 2
    t[34] = "Toggle this ONLY if you are using BBBS v3.33 WideBeta 10 or newer. This is extremely important as it toggles (un)signed upbytes";
    // Global toggles form, line 3
    t[35] = "Toggle this to make KOR ignore high asciis when importing descriptions from file_id.diz'es";
    // Global toggles form, line 4
    t[36] = "Toggle this to make KOR ignore linefeeds when importing descriptions from file_id.diz'es";
    // Global toggles form, line 5
    t[37] = "Toggle this to make KOR remove multispaces when importing dizes.";
    // Global toggles form, line 6
    t[38] = "Toggle this to make KOR use 80x50 mode as default. Requires VGA. You may change mode with kor.exe -[50|25] or '5' from the filemenu.";
    // Global toggles form, line 7
    t[39] = "Toggle this to use 4[DOS|OS2] commands for fileoperations instead of internal routines.";
    // Global toggles form, line 8
    t[40] = "Toggle this to make KOR show output from external utils such as packers. If detoggled you should check the redirectstring (glob opts).";
    // Global toggles form, line 9
    t[41] = "Toggle this to make KOR use the descriptions instead of areapaths when displaying areas in the areamenus.";
    // File types list
    t[48] = "The filetypes KOR should regocnize."
        "\x01" "<ins> Inserts new, <delete> delete filetype, <enter> edit.";
    // File type form, field 1
    t[49] = "[Optional] Name of this archiver (may be anything).";
    // File type form, field 2
    t[50] = "[Mandatory] Extension for this filetype. Will be used for recognizing filetype, when no recognition info is provided.";
    // File type form, field 3
    t[51] = "[Recommended] Where in the file to look for the unike bytes for recognizing this filetype. HEX.";
    // File type form, field 4
    t[52] = "[Recommended] The unike bytes which should be used to recognize this filetype. Combination of hex and \"string\" allowed.";
    // File type form, field 5
    t[53] = "[Optional] Where in this filetype the description is located. Use this for files with static structures, like music-modules (S3M, XM). HEX.";
    // File type form, field 6
    t[54] = "[Optional] The length of the description located in this file.";
    // File type form, field 7
    t[55] = "[Optional] Text to put in front of description ripped from files with descriptions.";
    // File type form, field 8 (and field 13)
    t[56] = "[Recommended] Command for editing files of this filetype."
        "\x01" "Metastrings: %p is Filename.";
    // File type form, field 9 (and field 14)
    t[57] = "[Recommended] Command for viewing files of this filetype."
        "\x01" "Metastrings: %p is Filename.";
    // File type form, field 10 (and field 15)
    t[58] = "[Recommended] Command for expanding files of this filetype."
        "\x01" "Metastrings: %p is Filename, %f is file to extract.";
    // File type form, field 11 (and field 16)
    t[59] = "[Recommended] Command for archiving files of this filetype."
        "\x01" "Metastrings: %p is Filename, %f is file to compress.";
    // File type form, field 12 (and field 17)
    t[60] = "[Recommended] Command for adding archive comments to files of this filetype. Metastrings: %p is archive, %c is commentfile";
    // Nuke methods list
    t[64] = "The nuke-methods available. You _should_ have at least one with erase."
        "\x01" "<insert> new, <a>dd new, <delete> current, <enter> edit nukemethod.";
    // Nuke method form, field 1
    t[65] = "[Optional] The name of this nuke-method. Will be showed when nuking files in KOR.";
    // Nuke method form, field 2
    t[66] = "[Optional] Delete the nuked file? Use <space> to toggle.";
    // Nuke method form, field 3
    t[67] = "[Optional] Install description for nuked file? Use <space> to toggle.";
    // Nuke method form, field 4
    t[68] = "[Optional] Remove X times upload credit from the uploader of the nuked file.";
    // Nuke method form, field 5
    t[69] = "[Optional] Give X times upload credit to the uploader of the nuked file.";
    // Nuke method form, field 6
    t[70] = "[Optional] The file to write as a message to uploader of nuked file."
        "\x01" "Metas in file: %f for filename, %d for description, %u for uploader";
    // Nuke method form, field 7
    t[71] = "[Optional] The file to write as a message to the sysop. Metastrings"
        "\x01" "in file: %f for filename, %d for description, %u for uploader";
    // Nuke method form, field 8
    t[72] = "[Optional] BBBS Directory to move file to. This directory HAS to exist in a dirfile. Overrides erase.";
    // Nuke method form, field 9
    t[73] = "[Optional] Add this line to the description of nuked file.";
    // Nuke method form, field 10
    t[74] = "[Optional] External command to run when performing this nuke. Metastrings: %f is filename";
    // Nuke method form, field 11
    t[75] = "[Optional] What to look for when autonuking. Parantheses, & (AND) and | (OR) allowed. E.g: (qim|the brassfold)&music";
    // Dir files list
    t[80] = "Files to read the bbbs directories/areas from. One is mandatory."
        "\x01" "<ins> Inserts new, <delete> delete dirfile, <enter> edit.";
    // Dir file entry
    t[81] = "[Mandatory] File to read bbbs directories (areas) from. Usually filedirg.xxx.";
    // LogLevel toggles form, line 1
    t[97] = "Basic logging of events. Like \"importing descriptions for.... \".";
    // LogLevel toggles form, line 2
    t[98] = "Log which files are touched by which nukemethod when nuking.";
    // LogLevel toggles form, line 3
    t[99] = "Log what happens to files during nuke.";
    // LogLevel toggles form, line 4
    t[100] = "Log everything which happens when a file is moved. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 5
    t[101] = "Log everything which happens when importing descriptions. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 6
    t[102] = "Log everything which happens when saving areas. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 7
    t[103] = "Log everything which happens when reading files from areas. Slows down performance - use only for debuging!";
    // LogLevel toggles form, line 8
    t[104] = "Log everything which happens when reading areas. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 9
    t[105] = "Log everything which happens prior to description editing. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 10
    t[106] = "Log everything which happens after description editing. Slows down performance - use only for debugging!";
    // LogLevel toggles form, line 11
    t[107] = "Log everything which happens when erasing files. Slows down performance - use only for debugging.";
    // BBBS path entry
    t[113] = "Specify the path to BBBS' external.bbb. ZazIze will then try to migrate your archvier settings.";
    return t;
}

constexpr std::array<std::string_view, HelpTableSize> HelpTable = BuildHelpTable();
}  // namespace

std::string_view HelpText(int number)
{
    if (number < 0 || number >= static_cast<int>(HelpTable.size())) return {};
    return HelpTable[static_cast<std::size_t>(number)];
}
