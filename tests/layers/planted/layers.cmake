set(app_layers low high)
set(app_layer_files_low low/a.h low/a.cpp low/known.cpp)
set(app_layer_files_high high/b.h)
set(app_entry_files top/main.cpp)
