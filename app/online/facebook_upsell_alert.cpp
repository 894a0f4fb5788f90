#include "app/online/facebook_upsell_alert.h"

FacebookUpsellAlert::FacebookUpsellAlert(const Rect& /*frame*/) : StandInAlert("FacebookUpsellAlert", "") {}
