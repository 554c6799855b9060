// Found beside the probe module only.
extern "C" __attribute__((visibility("default"))) int companionId() { return 7; }
