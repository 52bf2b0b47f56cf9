// What the program and the window tests use of the window.
#pragma once

#include "app/ui/actor_list_feed.h"
#include "app/ui/actor_list_model.h"
#include "app/ui/combo_title_box.h"
#include "app/ui/fbx_save_dialog.h"
#include "app/ui/job_runner.h"
#include "app/ui/log_list_sink.h"
#include "app/ui/main_dialog.h"
#include "app/ui/redraw_timer.h"
#include "app/ui/rig_select_dialog.h"
#include "app/ui/search_field_filter.h"
