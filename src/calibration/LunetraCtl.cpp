#include "LunetraCtl.h"

LunetraCtl::LunetraCtl(QWidget* parent) : QWidget(parent) {}
