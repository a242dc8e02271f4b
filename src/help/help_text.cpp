/*
 * Turns a table of constant texts and stored lengths into a fixed array of help lines. The table
 * keeps each text without its trailing blanks, and BuildHelpText puts them back up to the stored
 * length. This happens once, when HelpText is initialised; from then on the array is const.
 */
#include "help/help_text.h"

#include <string>
#include <string_view>

namespace quelt::help {

namespace {

// A text longer than its length loses its end without any error, so a longer text needs a larger
// length too. Lengths count bytes, which match screen columns only while each character is a
// single byte, as in the rule of 45.
struct StoredLine {
  std::string_view text;
  std::size_t length;  // with its trailing blanks
};

// Line 13 underlines line 12 with 45 single horizontal lines (196).
constexpr std::string_view kRule =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

// Most lines are padded to the full width; lines 8, 10 and 43 were always
// stored shorter. The viewer pads every row to its window, so no one sees the
// difference.
constexpr std::array<StoredLine, kHelpLineCount> kLines{{
    {"   QUELT allows you to create and insert FILE_ID.DIZ format", 65},
    {"description files. These files are being used more and more on", 65},
    {"BBSs in every city on the world to help identify ZIP files.", 65},
    {"", 65},
    {"   Basically, a FILE_ID.DIZ file contains a short informative", 65},
    {"description of the files/programs contained within a .ZIP file.", 65},
    {"These descriptions can then be read by BBS operators and then be", 65},
    {"automatically displayed on the BBS operator's file directories.", 64},
    {"These directories are then viewed by the BBS user and aide the", 65},
    {"the user/Sysop in determining a ZIP file's contents.", 64},
    {"", 65},
    {"HOW TO USE QUELT-Starting for the first time:", 65},
    {kRule, 65},
    {"Make sure that QUELT.EXE and PKZIP.EXE are in your DOS Path. If", 65},
    {"QUELT is not within the path, possible errors can crop up.", 65},
    {"Usually, QUELT and PKZIP are stored in the same directory on the", 65},
    {"Hard disk. A common directory name would be C:\\UTIL. Most of your", 65},
    {"everyday utilities would also be stored here.", 65},
    {"The first time you run the program, choose Menu option 4, which", 65},
    {"is the Configuration Program. You will probably only need to run", 65},
    {"this option once for each machine QUELT is installed on. The", 65},
    {"Configuration screen has 4 items which MUST be filled in or the", 65},
    {"program will not run properly. Items 1 & 2 should have an entry", 65},
    {"similar to this: C:\\UTIL or D:\\UTILITY. Do not add a backslash to", 65},
    {"the end of the path name! Entry 3 should be answered Y if you are", 65},
    {"a registered user of PKZIP and have Authenticity verification", 65},
    {"capability. Entry 4 is not available at this time. Answer Y or N.", 65},
    {"", 65},
    {"When you are through with the Configuration screen, press F10 to", 65},
    {"save the options to a file called QUELT.CFG. This file will be", 65},
    {"saved to the directory that QUELT.EXE is stored. You will then be", 65},
    {"returned to the Main Menu. You may now Start QUELT.", 65},
    {"", 65},
    {"Suggestions:", 65},
    {"Run the program from within the directory containing the ZIP", 65},
    {"files you want processed.", 65},
    {"Make sure you have sufficient space on your hard disk. At least", 65},
    {"double the space of the ZIP file to be processed.", 65},
    {"If a ZIP file you wish to process has Authenticity Verification,", 65},
    {"you will need to unzip and then rezip all the files again. You", 65},
    {"may then run QUELT on the re-zipped file. This current version", 65},
    {"of QUELT has a switch for Authenticity Verification for users", 65},
    {"having a registered version of PKZIP.", 55},
}};

// Rows are taken in order, so a line's place in the table is its index in the result. A row left
// out still compiles: std::array fills the tail with empty texts of length 0, which come out as
// empty lines. One row too many does not compile.
std::array<HelpLine, kHelpLineCount> BuildHelpText() {
  std::array<HelpLine, kHelpLineCount> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Copied because a string_view cannot grow. The last row's 37 characters gain 18 blanks to
    // reach 55, and an empty text with length 65 becomes 65 blanks.
    std::string padded(kLines[i].text);
    padded.resize(kLines[i].length, ' ');
    lines[i] = padded;
  }
  return lines;
}

}  // namespace

// Its source table is constexpr, so it is ready before this runs. A static object in another
// source file must not read HelpText while being constructed, since the order of initialisation
// between files is not fixed.
const std::array<HelpLine, kHelpLineCount> HelpText = BuildHelpText();

}  // namespace quelt::help
