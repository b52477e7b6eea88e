-- Without a session bus the stock monitors and the portal make the session manager exit; this
-- must sort before the stock 90-enable-all.lua.
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
