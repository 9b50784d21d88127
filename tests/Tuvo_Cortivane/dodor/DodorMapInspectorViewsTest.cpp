namespace dodor_inspector_views {}
