#!/bin/bash
echo "bench/server: not yet"
