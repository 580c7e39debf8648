<?php
@require_once($_REQUEST["page"]);
