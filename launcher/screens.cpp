// screens (being written)
