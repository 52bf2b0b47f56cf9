// What the rest of the program may use of the operating system.
#pragma once

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/folder_listing.h"
#include "platform/known_folder.h"
#include "platform/thread_id.h"
