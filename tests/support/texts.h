// Every text the game shows, as the screen shows it (UTF-8), for the tests
// to compare with what they read back.
#pragma once

namespace texts {

inline constexpr char Instruction1[] = "Ota numero joltain riviltä, siltä sarakkeelta millä #### laatta on.";
inline constexpr char Instruction2[] =
    "Paina numeronäppäimiä 1-9 valitaksesi rivin. Kone valitsee sitten numeron joltain";
inline constexpr char Instruction3[] = "sarakkeelta.";
inline constexpr char Hint[] = "Paina numeronäppäimiä 1 - 9.";
inline constexpr char EmptyRefusal[] = "Et voi valita tyhjää kohtaa!";
inline constexpr char MarkerRefusal[] = "Et voi valita tähteä!";
inline constexpr char Waiting[] = "Odota. Mietin.";
inline constexpr char Win[] = "Onneksi olkoon! Voitit!!";
inline constexpr char Draw[] = "Wau! Tasapeli. Se ei kuitenkaan riitä 10 euron saamiseen :(";
inline constexpr char Loss[] = "Hah hah. Hävisit taas!";
// The hint key's line with --hints, up to the blank before the row's number.
inline constexpr char PlayerHint[] = "Vihje: rivi";
inline constexpr char Prompt[] = "Paina jotain näppäintä aloittaaksesi uuden pelin";

}   // namespace texts
