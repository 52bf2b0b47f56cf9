// What the other subsystems may use of the foundation.
#pragma once

#include "foundation/allocation.h"
#include "foundation/byte_buffer.h"
#include "foundation/debug_print.h"
#include "foundation/file_stream.h"
#include "foundation/folder_path.h"
#include "foundation/memory_stream.h"
#include "foundation/object_pool.h"
#include "foundation/one_at_a_time_hash.h"
#include "foundation/small_string.h"
#include "foundation/spin_lock.h"
#include "foundation/stream.h"
#include "foundation/string_buffer.h"
#include "foundation/string_cache.h"
#include "foundation/utf_convert.h"
#include "foundation/wide_format.h"
#include "foundation/xml.h"
