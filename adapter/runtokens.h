#pragma once

// The copies that GetNextToken hands out during a run: each run starts the
// list afresh and frees its copies when it returns.

void StartRunTokens();
void ReleaseRunTokens();
