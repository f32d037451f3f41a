// The search's trace hooks. A test build defines LUKURUUTU_SEARCH_TRACE and
// supplies the recorder: every record taken and released (with its fields),
// every write to Board, every ply closed and every dead end then reaches it,
// in the order the search does them, and which of its two loops drove it. In every other build the hooks are
// empty and vanish.
#pragma once

#include "game/game_state.h"
#include "search/search_records.h"

#ifdef LUKURUUTU_SEARCH_TRACE
void TraceTakeNode(const MoveNode* node);
void TraceReleaseNode(const MoveNode* node);
void TraceTakeFrame(const PlyFrame* frame);
void TraceReleaseFrame(const PlyFrame* frame);
void TraceBoardWrite(int offset, CellValue value);
void TraceClosePly(int ply);
void TraceDeadEnd(int ply, const MoveNode* head);
void TraceLoop(bool atAnyPly);
#else
inline void TraceTakeNode(const MoveNode*) {}
inline void TraceReleaseNode(const MoveNode*) {}
inline void TraceTakeFrame(const PlyFrame*) {}
inline void TraceReleaseFrame(const PlyFrame*) {}
inline void TraceBoardWrite(int, CellValue) {}
inline void TraceClosePly(int) {}
inline void TraceDeadEnd(int, const MoveNode*) {}
inline void TraceLoop(bool) {}
#endif
