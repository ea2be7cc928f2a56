// Folders that running instances of a program share under one parent, told apart by a
// lock that each instance holds for its life rather than by process ids, which repeat
// across PID namespaces (sandboxes) over a shared data folder. The parent and every
// instance folder are folders of the user's own (see own_folder.h); everything is
// reached from their descriptors, so no link redirects a claim, a sweep or a clear.
#pragma once

#include "framework/error.h"
#include "framework/own_folder.h"
#include "framework/unique_fd.h"

#include <functional>
#include <string>
#include <vector>

namespace fw {

// An instance's claim: the folder <parent>/<id> and the lock <parent>/<id>.lock, held
// while this object lives (and by nobody else: the descriptor is not inherited).
struct InstanceClaim {
  std::string id;
  OwnFolder parent, folder;
  UniqueFd lock;
};

// Which entries of an ended instance's folder are its own to remove. The folder is
// given as opened, for anything more to be read from it.
using OwnEntries = std::function<std::vector<std::string>(const OwnFolder& folder, const std::vector<FolderEntry>& entries)>;

// Whether `name` is an id as claim_instance_folder makes them: nothing else below the
// parent is taken for an instance's folder or lock.
bool is_instance_name(const std::string& name);

// Makes a folder of a new, random id (unique across machines and namespaces) below
// `parent`, its lock taken before the folder exists, so that no sweep ever sees the
// folder unlocked.
Expected<InstanceClaim> claim_instance_folder(OwnFolder parent);

// Removes the entries that `own` names from the instance folder `id` below `parent`,
// then the folder itself when that left it empty: what is not the instance's stays, and
// its folder with it. Answers whether the folder is gone. A folder that is a link, or
// not the user's own, is left alone.
bool clear_instance_folder(const OwnFolder& parent, const std::string& id, const OwnEntries& own);

// At an instance's end: its folder is cleared, and its lock goes with it.
void end_claim(InstanceClaim& claim, const OwnEntries& own);

// Clears the folder of each instance below `parent` that has ended (its lock is free, or
// it has none); a free lock goes with its folder. Only names that claim_instance_folder
// makes are taken for an instance's, and no link for a folder or a lock. Answers whether
// an ended instance's folder went.
bool sweep_ended_instances(const OwnFolder& parent, const OwnEntries& own);

}  // namespace fw
