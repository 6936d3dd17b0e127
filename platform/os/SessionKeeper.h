// The sessions of the tools this process started, ended with them and with this process. Each
// tool runs in a session of its own (Process.h); what it starts (a wrapper script's own child,
// the tools the tool adapter runs in groups of their own) stays in that session unless it
// leaves it on purpose. The parent-death signal reaches only the tool itself, so without these
// a tool's children would outlive a Stop or the program's end.
//
// Contract:
// - KillSession(Sid): sends SIGKILL to every process of session Sid (found through /proc)
//   except this one, again until none is left that runs (a process that forked meanwhile is
//   found in the next round; 50 rounds at most; one this process may not signal does not
//   count). Call it while Sid's leader is an unreaped child of ours (or still runs): the id
//   cannot then be another session's. Uses system calls only, so a forked child of a process
//   with threads may call it.
// - KeepSession(Sid): lists Sid with the keeper, a process forked at the first call (in a
//   session of its own, every signal blocked, no descriptor of ours but its end of a socket
//   whose other end only this process holds; its short name is "qv-keeper", its executable and
//   command line are this process's). However this process ends (exit, crash, SIGKILL),
//   the socket's end reaches the keeper, which kills every session still listed and ends. Call
//   it while Sid's leader is an unreaped child of ours: its start time is listed with it, and
//   the keeper kills the session only while no other process has the id Sid (a keeper that
//   acts late never kills a session that took the id of a listed one that had ended). Best
//   effort: false when no keeper can be had (the sessions then end only by the parent-death
//   signal of their leaders).
// - A keeper that ends while this process runs (killed) is reaped and replaced at once, by a
//   thread that watches its socket and by a send that finds it broken. A send never waits on
//   the keeper: one that leaves its socket full for a quarter of a second (stopped) is taken
//   for lost, killed (so that it never acts on a list that went stale) and replaced too. A new
//   keeper starts with every session still listed (it is forked with the list).
// - StartSessionKeeper(): forks the keeper now, when none runs (true when one runs). Every page
//   the program writes after the keeper's fork is copied once (the two shared it until then), so
//   a program that will start tools calls it at its start, while it is small; KeepSession then
//   finds the keeper there.
// - ReleaseSession(Sid): takes Sid off the list (its leader was reaped and KillSession done).
// - HoldOwnSession(): for a tool of ours that starts tools of its own (the tool adapter), called
//   at its start, before it starts any. When this process leads a session of its own (as every
//   tool the program starts does), it forks a holder that stays in the session: short name and
//   command line "qv-holder" (never taken for this process by a lookup by name), every signal
//   blocked, no descriptor of ours but the end of a pipe that only this process writes, never
//   closed before this process ends. However this process ends, the holder then kills every
//   other process of the session and ends. What this process's children start (a wrapper
//   script's own child) then ends with it even when the program and its keeper are killed at
//   the same moment (a user's kill -9 of every copy), which leaves no keeper: the parent-death
//   signal of this process's children reaches only them. False (and no holder) when this
//   process leads no session or no holder can be had.
// At most 4096 sessions are listed at once; more are not kept.
#pragma once

#include <sys/types.h>

namespace qv::os {

void KillSession(pid_t Sid);
bool KeepSession(pid_t Sid);
bool StartSessionKeeper();
void ReleaseSession(pid_t Sid);
bool HoldOwnSession();

}  // namespace qv::os
