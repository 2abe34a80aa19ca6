// The main settings: carried between the settings file and AppState by two
// procedures. LoadSettings runs once at start-up, before the clock window's
// class is registered (it creates the class's background brush);
// SaveSettings runs whenever the settings are saved.
#pragma once

constexpr int kDefaultFormatCount = 9;

// The format list a first run writes into the section "Format7", key "1" first.
constexpr const char* DefaultFormats[kDefaultFormatCount] = {
    "$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%",
    "$M3 $d, $D3, $h2:$n2:$s2",
    "$M3 $d, $D3 $a4, $h2:$n2:$s2",
    "$M $d, $D, $h2:$n2:$s2",
    "$M $d, $D $a4, $h2:$n2:$s2",
    "$h2:$n2:$s2",
    "$d2/$m2/$a2 $h2:$n2:$s2",
    "$d2/$m2/$a2 $h2:$n2",
    "$Kb Kb - $Sys% - $Gdi% - $Usr%",
};

// Reads the main section and the selected format into AppState and creates
// app.backBrush; a missing selected-format key is a first run, which writes
// the default formats. Absent keys keep the fields as they are; an empty
// text keeps its field too, while an empty number reads as 0.
void LoadSettings();

// Reads only the selected format into app.formatNumber and app.currentFormat,
// writing nothing: a file that has never been through a start reads as its
// first start will leave it, with the first default format selected.
void LoadSelectedFormat();

// Reads only the text and background colours into app.textColorIndex and
// app.backColorIndex, writing nothing and creating no brush.
void LoadColors();

// Writes the main section, the selected format and every month and day name,
// one write per value. It never removes a key.
void SaveSettings();
