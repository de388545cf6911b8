// Paths, names and folder trees: the path text (Paths.h), what paths name on disk
// (PathQueries.h) and folder trees (FolderTree.h).
#pragma once

#include "storage/FolderTree.h"
#include "storage/PathQueries.h"
#include "storage/Paths.h"
