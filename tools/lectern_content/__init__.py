"""Turns the primer's editable source (content/) into the app's asset bundle."""
