// Storage for the program-wide game state declared in game_state.h.
#include "game/game_state.h"

Grid Board;
Grid DealtBoard;
std::uint8_t MarkerRow;
std::uint8_t MarkerCol;
std::int16_t ComputerScore;
std::int16_t PlayerScore;
bool ComputerToMove;
bool GameOver;
bool QuitRequested;
std::int16_t SearchPly;
std::int16_t MaxSearchPly;
PlyFrame* PlyFramePool;
MoveNode* MoveNodePool;
