/*
 * Panel kinds whose values index the name list below, so both must keep the same order.
 */
#pragma once
#include "engine/data/Fields.h"

enum class EPanelType { Settings = 0, SlotSwitch = 1, InApp = 2, NotInternet = 3, MainMenu = 4, Shop = 5, ShopOffers = 6, ActionDialog = 7 };
LO_ENUM_NAMES(EPanelType, "Settings", "SlotSwitch", "InApp", "NotInternet", "MainMenu", "Shop", "ShopOffers",
              "ActionDialog");
